/*
 * Animates a star by coroutine: Win lights it and starts a rise of 50 units followed by the fall
 * back, turning it 10 degrees a frame, and Reset stops this and leaves it dark. Two flags carry
 * the phase: end1 closes the rise, end2 the fall and with it the loop. Start records the resting
 * place that both phases and Reset use.
 */
#include "game/effect_star.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace brickvolley {
namespace {

engine::Vec3 LocalPosition(const engine::RectTransform* placement) {
    if (placement == nullptr) return {};
    return {placement->anchoredPosition.x, placement->anchoredPosition.y, 0.0f};
}

void SetLocalPosition(engine::RectTransform* placement, engine::Vec3 position) {
    if (placement != nullptr) placement->anchoredPosition = {position.x, position.y};
}

}  // namespace

void EffectStar::Start() {
    const engine::Vec3 local = LocalPosition(placement);
    startPos = {local.x, local.y, 0.0f};
    endPos = {local.x, local.y + 50.0f, 0.0f};
}

void EffectStar::Reset() {
    end1 = end2 = true;
    lit_ = false;
    StopAllRoutines();
    if (img != nullptr) img->color = starOff;
    // A zero startPos means that no resting place is recorded yet, as when the first enable comes
    // before Start.
    if (!(startPos == engine::Vec3{})) {
        SetLocalPosition(placement, startPos);
        transform().SetLocalEulerAngles({});
    }
}

void EffectStar::Win() {
    end1 = end2 = false;
    lit_ = true;
    if (img != nullptr) img->color = starOn;
    // Without this a second Win would leave two routines moving the same star.
    StopAllRoutines();
    StartRoutine(SetAnim());
}

engine::Routine EffectStar::SetAnim() {
    while (!end2) {
        transform().Rotate(-10.0f);
        // Steps of 0.1 / frame time: faster per frame at higher frame rates, as it always was.
        if (!end1) {
            // At 60 frames a second the step is about 6 units, so the rise takes 9 frames; the
            // floor of 1e-4 keeps the step at 1000 or less.
            const float step = 0.1f / std::max(engine::Time::unscaledDeltaTime(), 1e-4f);
            const engine::Vec3 next = engine::MoveTowards(LocalPosition(placement), endPos, step);
            SetLocalPosition(placement, next);
            if (next == endPos) end1 = true;
        }
        // Not an else: the fall takes its first step in the frame that ends the rise.
        if (end1 && !end2) {
            const float gameDelta = engine::Time::deltaTime();
            // While game time stands still the delta is 0; the huge step then lands the star at
            // once instead of dividing by zero.
            const float step = gameDelta > 0.0f ? 0.1f / gameDelta : 1e9f;
            const engine::Vec3 next = engine::MoveTowards(LocalPosition(placement), startPos, step);
            SetLocalPosition(placement, next);
            if (next == startPos) {
                end2 = true;
                transform().SetLocalEulerAngles({});
            }
        }
        co_await engine::NextFrame();
    }
}

}  // namespace brickvolley
