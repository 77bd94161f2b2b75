// Spins the rotator's inner sprite, 800 degrees a second counter-clockwise.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace brickvolley {

class InsideItemXoay : public engine::Component {
public:
    void Update() override { transform().Rotate(800.0f * engine::Time::deltaTime()); }
};

}  // namespace brickvolley
