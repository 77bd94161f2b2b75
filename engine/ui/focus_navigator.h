// Walking the interface with a game pad: the d-pad (or the stick) moves a focus from button to the
// nearest one in that direction, A presses the focused button, and the focus is drawn as a ring.
// Only buttons a tap could reach take the focus, so a pop-up keeps it inside itself; X on a focused
// button that takes long presses is its long press. While the game
// says the player is aiming, the pad plays instead: the d-pad and the stick turn the aim, A fires,
// X recalls, Y fast-forwards, B and Start are the back key (the keys of the keyboard).
#pragma once

#include <functional>

#include "engine/core/math.h"

namespace engine {

class Button;

class FocusNavigator {
public:
    /// Degrees the stick turns the aim in a second at full deflection.
    static constexpr float kStickDegreesPerSecond = 90.0f;

    /// Set by the game: whether a pad should aim now rather than walk the buttons.
    static void SetAimingCheck(std::function<bool()> aiming);
    /// Turns this frame's pad presses into key presses, wheel turns, focus moves and clicks.
    static void ApplyGamepad(float unscaledSeconds);

    /// Moves the focus to the nearest reachable button toward `direction` (the first move focuses the
    /// one nearest the middle of the frame); false when there is none that way.
    static bool Move(Vec2 direction);
    /// The focused button, while a tap could still reach it.
    static Button* focused();
    static void Clear();
    static void Reset();
};

}  // namespace engine
