// Loads another scene as soon as its scene has started: a boot scene that
// hands over once everything it keeps alive stands.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace engine {

class LoadSceneOnStart : public Component {
public:
    int sceneIndex = 0;

    void Start() override { SceneManager::LoadScene(sceneIndex); }
};

}  // namespace engine
