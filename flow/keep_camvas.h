// Keeps its object, a canvas, alive across scene changes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace brickvolley {

class KeepCamvas : public engine::Component {
public:
    /// A scene reference the code does not use.
    engine::GameObject* canvas = nullptr;

    void Awake() override { engine::DontDestroyOnLoad(gameObject()); }
};

}  // namespace brickvolley
