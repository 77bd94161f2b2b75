// The state of the game pads, as the frame reads it: which buttons went down this frame (a held
// d-pad repeats, like a held key), where the left stick points, and how many pads are plugged in.
// The SDL backend (gamepad_sdl) feeds it from real pads and from SDL's virtual one; what the
// buttons do is the interface's (FocusNavigator::ApplyGamepad).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

enum class PadButton { A, B, X, Y, Back, Start, Up, Down, Left, Right };

class Gamepad {
public:
    static constexpr std::size_t kButtons = static_cast<std::size_t>(PadButton::Right) + 1;
    /// A held d-pad direction repeats after this long, then at this interval (seconds).
    static constexpr float kRepeatDelay = 0.35f;
    static constexpr float kRepeatInterval = 0.09f;
    /// The stick counts as pushed past this deflection (of 1), and as still beyond this one.
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kStickStep = 0.5f;

    static void SetButton(PadButton button, bool down);
    /// The left stick, each axis -1..1, y up.
    static void SetStick(Vec2 value);
    static Vec2 stick() { return stick_; }
    static void SetConnected(int pads) { connected_ = pads; }
    static int connected() { return connected_; }

    /// Turns the presses and holds since the last frame into this frame's presses.
    static void Update(float unscaledSeconds);
    /// The button (or d-pad direction) went down this frame, or repeats while held.
    static bool pressed(PadButton button) { return pressed_[Index(button)]; }
    /// The stick was pushed toward this direction (Up, Down, Left or Right) this frame, or repeats there.
    static bool stickPressed(PadButton direction) { return stickPressed_[Index(direction)]; }
    /// Whether anything of the pad asks for attention this frame.
    static bool active();

    /// The button as a script writes it: a, b, x, y, back, start, up, down, left, right.
    static std::optional<PadButton> ButtonNamed(std::string_view name);

    static void EndFrame();
    static void Reset();

private:
    static std::size_t Index(PadButton button) { return static_cast<std::size_t>(button); }

    static inline std::array<bool, kButtons> down_{};
    static inline std::array<bool, kButtons> wentDown_{};  // since the last Update, even if already up again
    static inline std::array<float, kButtons> held_{};
    static inline std::array<bool, kButtons> pressed_{};
    static inline std::array<bool, kButtons> stickPressed_{};
    static inline std::array<float, kButtons> stickHeld_ = [] {
        std::array<float, kButtons> unheld{};
        unheld.fill(-1.0f);  // below 0: not pushed that way
        return unheld;
    }();
    static inline Vec2 stick_{};
    static inline int connected_ = 0;
};

}  // namespace engine
