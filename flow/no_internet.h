// The window that tells the player the network cannot be reached. A pop-up
// window, one per scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class NoInternet : public engine::Component {
public:
    static inline engine::Handle<NoInternet> instance;

    engine::GameObject* window = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void OpenWindow();
    void CloseWindow();
};

}  // namespace brickvolley
