/*
 * Turns raw button and stick readings into the presses of one frame, with held directions
 * repeating. SetButton and SetStick store what arrives between frames; Update turns that into the
 * pressed flags, and EndFrame drops them again. The state is static and has no lock, so these
 * calls belong on one thread.
 */
#include "engine/input/gamepad.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool IsDirection(PadButton button) {
    return button == PadButton::Up || button == PadButton::Down || button == PadButton::Left ||
           button == PadButton::Right;
}

// Whether a button held for `held` seconds, `seconds` more now, repeats in this frame.
bool Repeats(float held, float seconds) {
    // A beat passes when the whole number of intervals since the delay grows. Going from 0.43 to
    // 0.45 seconds moves beats from 0 to 1, so it repeats; a long frame crossing several beats
    // still gives one repeat.
    const float before = held - seconds;
    if (held < Gamepad::kRepeatDelay) return false;
    const auto beats = [](float time) { return std::floor((time - Gamepad::kRepeatDelay) / Gamepad::kRepeatInterval); };
    return before < Gamepad::kRepeatDelay || beats(held) > beats(before);
}

}  // namespace

void Gamepad::SetButton(PadButton button, bool down) {
    const std::size_t index = Index(button);
    // A second down report for a held button neither presses again nor restarts its repeat clock.
    if (down && !down_[index]) {
        wentDown_[index] = true;
        held_[index] = 0.0f;
    }
    down_[index] = down;
}

void Gamepad::SetStick(Vec2 value) {
    stick_ = {std::clamp(value.x, -1.0f, 1.0f), std::clamp(value.y, -1.0f, 1.0f)};
    // Each axis is cut by itself and not rescaled: {0.9, 0.1} becomes {0.9, 0}, while 0.25 stays
    // 0.25.
    const auto dead = [](float axis) { return std::fabs(axis) < kStickDeadZone ? 0.0f : axis; };
    stick_ = {dead(stick_.x), dead(stick_.y)};
}

void Gamepad::Update(float unscaledSeconds) {
    for (std::size_t index = 0; index < kButtons; ++index) {
        const bool repeat = down_[index] && IsDirection(static_cast<PadButton>(index)) &&
                            Repeats(held_[index] + unscaledSeconds, unscaledSeconds);
        // A release leaves wentDown_ set, so a tap that began and ended between two updates still
        // gives its press.
        pressed_[index] = wentDown_[index] || repeat;
        wentDown_[index] = false;
        held_[index] = down_[index] ? held_[index] + unscaledSeconds : 0.0f;
    }
    // The stick pushed past half way steps like the d-pad, and repeats the same way while it stays there.
    const std::pair<PadButton, bool> toward[] = {{PadButton::Up, stick_.y >= kStickStep},
                                                 {PadButton::Down, stick_.y <= -kStickStep},
                                                 {PadButton::Left, stick_.x <= -kStickStep},
                                                 {PadButton::Right, stick_.x >= kStickStep}};
    stickPressed_ = {};
    for (const auto& [direction, pushed] : toward) {
        float& held = stickHeld_[Index(direction)];
        if (!pushed) {
            held = -1.0f;
            continue;
        }
        // The negative mark makes the first frame past the step press at once and start its clock
        // at 0. A diagonal such as {0.7, 0.7} presses Up and Right together.
        const bool fresh = held < 0.0f;
        held = fresh ? 0.0f : held + unscaledSeconds;
        stickPressed_[Index(direction)] = fresh || Repeats(held, unscaledSeconds);
    }
}

bool Gamepad::active() {
    const auto any = [](const std::array<bool, kButtons>& flags) {
        return std::any_of(flags.begin(), flags.end(), [](bool flag) { return flag; });
    };
    return any(pressed_) || any(stickPressed_) || stick_.x != 0.0f || stick_.y != 0.0f;
}

std::optional<PadButton> Gamepad::ButtonNamed(std::string_view name) {
    const std::pair<std::string_view, PadButton> names[] = {
        {"a", PadButton::A},         {"b", PadButton::B},       {"x", PadButton::X},       {"y", PadButton::Y},
        {"back", PadButton::Back},   {"start", PadButton::Start}, {"up", PadButton::Up},   {"down", PadButton::Down},
        {"left", PadButton::Left},   {"right", PadButton::Right},
    };
    for (const auto& [known, button] : names) {
        if (known == name) return button;
    }
    return std::nullopt;
}

// The holds and their clocks stay, so a held direction goes on repeating in later frames.
void Gamepad::EndFrame() {
    pressed_ = {};
    stickPressed_ = {};
}

void Gamepad::Reset() {
    down_ = {};
    wentDown_ = {};
    held_ = {};
    pressed_ = {};
    stickPressed_ = {};
    stickHeld_.fill(-1.0f);
    stick_ = {};
    connected_ = 0;
}

}  // namespace engine
