// Tweens: values animated over time and delayed calls. A tween tied to an
// object ends quietly when the object is destroyed. Tweens run after the
// routines of a frame, on game time unless told otherwise.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/math.h"

namespace engine {

class GameObject;
using TweenId = std::uint64_t;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutBack };

/// Every tween's shared options; all have sensible defaults.
struct TweenOptions {
    float delay = 0.0f;            ///< seconds before the tween starts moving
    Ease ease = Ease::OutQuad;
    bool unscaledTime = false;     ///< run on real time, through pauses
    std::function<void()> onComplete;
};

class Tweens {
public:
    /// Calls `action` after `seconds` (game time unless `unscaledTime`).
    static TweenId DelayedCall(float seconds, std::function<void()> action, bool unscaledTime = false);
    /// Animates the local scale of `target` to `to` over `seconds`.
    static TweenId Scale(GameObject& target, Vec3 to, float seconds, TweenOptions options = {});
    /// Animates the local position of `target` to `to` over `seconds`.
    static TweenId LocalMove(GameObject& target, Vec3 to, float seconds, TweenOptions options = {});
    /// Animates a float from `from` to `to`, handing each value to `apply`; tied to `owner` when given.
    static TweenId Float(GameObject* owner, float from, float to, float seconds, std::function<void(float)> apply,
                         TweenOptions options = {});

    static void Kill(TweenId id);
    /// Ends every tween tied to `target` without completing it.
    static void KillAll(const GameObject& target);
    /// Advances every tween by one frame.
    static void Update();
    static std::size_t ActiveCount();
    static void Reset();

    static float Apply(Ease ease, float t);
};

}  // namespace engine
