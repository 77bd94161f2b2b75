// The flash where a brick is hit: a sprite that grows and fades out, then
// switches itself off (back to its pool).
#pragma once

#include "engine/core/component.h"

namespace engine {
class SpriteRenderer;
}

namespace brickvolley {

class EffectTouch : public engine::Component {
public:
    engine::SpriteRenderer* flashSprite = nullptr;
    /// Length of the grow-and-fade phase in seconds.
    float timeDuration = 1.0f;

    void OnEnable() override;

private:
    engine::Routine Flash();
    float colora = 1.0f;
    float scale = 1.0f;
};

}  // namespace brickvolley
