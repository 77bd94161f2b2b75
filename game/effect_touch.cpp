/*
 * Runs the flash as a coroutine: full size and opaque for 0.1 seconds, then growing and fading
 * until timeDuration has passed. Enabling and a repeated hit share Restart, which stops the
 * running routine first so that two never drive the same sprite.
 */
#include "game/effect_touch.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/gfx/sprite_renderer.h"

namespace brickvolley {

void EffectTouch::OnEnable() { Restart(); }

void EffectTouch::OnDisable() { owner = nullptr; }

void EffectTouch::Restart() {
    StopAllRoutines();
    if (flashSprite != nullptr) flashSprite->color = {1.0f, 1.0f, 1.0f, 1.0f};
    transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    colora = 1.0f;
    scale = 1.0f;
    StartRoutine(Flash());
}

engine::Routine EffectTouch::Flash() {
    co_await engine::WaitSeconds(0.1f);
    float elapsed = 0.0f;
    colora = 0.9f;
    while (true) {
        // Tested before the step, so the last blend is shown for a frame before the switch-off.
        if (elapsed >= timeDuration) {
            gameObject().SetActive(false);
            co_return;
        }
        elapsed += engine::Time::deltaTime();
        // Each step blends from the current value: quick at first, slowing down.
        const float fraction = timeDuration > 0.0f ? elapsed / timeDuration : 1.0f;
        // With fractions 0.1 and then 0.2, scale goes from 1 to 1.07 and then to 1.196.
        scale = engine::Lerp(scale, 1.7f, engine::Clamp01(fraction));
        colora = engine::Lerp(colora, 0.0f, engine::Clamp01(fraction));
        if (flashSprite != nullptr) flashSprite->color = {1.0f, 1.0f, 1.0f, colora};
        transform().SetLocalScale({scale, scale, 0.0f});
        co_await engine::NextFrame();
    }
}

}  // namespace brickvolley
