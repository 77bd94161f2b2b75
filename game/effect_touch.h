// The flash where a brick is hit: a sprite that grows and fades out, then
// switches itself off (back to its pool). A brick has one flash at a time:
// another hit while it shows starts it over.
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

    /// The brick it flashes for, while it shows (set by the brick that took it).
    const void* owner = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    /// Starts the flash over, as a fresh hit shows it.
    void Restart();

private:
    engine::Routine Flash();
    float colora = 1.0f;
    float scale = 1.0f;
};

}  // namespace brickvolley
