/*
 * Grows and shrinks the object in an endless routine; each wait matches its tween's 0.5 seconds.
 * OnEnable first drops tweens left from the last show, so none fights the new pulse.
 */
#include "flow/pulsate.h"

#include "engine/core/game_object.h"
#include "engine/core/tween.h"

namespace brickvolley {

void Pulsate::OnEnable() {
    engine::Tweens::KillAll(gameObject());
    StartRoutine(Pulse());
}

engine::Routine Pulsate::Pulse() {
    engine::TweenOptions options;
    options.ease = engine::Ease::InOutQuad;
    while (true) {
        engine::Tweens::Scale(gameObject(), {kLarge, kLarge, kLarge}, 0.5f, options);
        co_await engine::WaitSeconds(0.5f);
        engine::Tweens::Scale(gameObject(), {kSmall, kSmall, kSmall}, 0.5f, options);
        co_await engine::WaitSeconds(0.5f);
    }
}

}  // namespace brickvolley
