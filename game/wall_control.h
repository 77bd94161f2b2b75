// A wall the balls bounce off: it flashes when something hits it.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Animator;
}

namespace brickvolley {

class WallControl : public engine::Component {
public:
    engine::Animator* anim = nullptr;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace brickvolley
