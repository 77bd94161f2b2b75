/*
 * Turns a frame's gamepad presses into focus moves, button clicks and simulated key presses.
 * ApplyGamepad asks the aiming check which of two modes holds: while aiming, it drops the focus
 * and passes the pad on as keys and wheel notches; otherwise it steers Move and clicks the focused
 * button. The focus lives in one shared State and is tested for reachability at each read, so a
 * button that gets covered stops counting without a call to Clear.
 */
#include "engine/ui/focus_navigator.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

struct State {
    Handle<Button> focused;
    std::function<bool()> aiming;
};

State& Shared() {
    static State state;
    return state;
}

// Measured on the rectangle as drawn, scale included. The button's object must carry a
// RectTransform.
Vec2 CenterOf(const Button& button) {
    const Rect rect = button.gameObject().GetComponent<RectTransform>()->CanvasRect();
    return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
}

// Gathered afresh for each move, since a window opening or closing changes which buttons a tap can
// reach.
std::vector<Button*> ReachableButtons() {
    std::vector<Button*> buttons;
    SceneManager::ForEachObject([&buttons](GameObject& object) {
        if (!object.activeInHierarchy()) return;
        for (const auto& component : object.components()) {
            auto* button = dynamic_cast<Button*>(component.get());
            if (button != nullptr && EventSystem::Reachable(*button)) buttons.push_back(button);
        }
    });
    return buttons;
}

void Press(Key key) { Input::PressKey(key); }

}  // namespace

void FocusNavigator::SetAimingCheck(std::function<bool()> aiming) { Shared().aiming = std::move(aiming); }

bool FocusNavigator::Move(Vec2 direction) {
    const std::vector<Button*> buttons = ReachableButtons();
    if (buttons.empty()) return false;
    Button* from = focused();
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A zero direction stays zero: every `along` below is then 0, so with a focus set no button
    // qualifies and Move returns false.
    const Vec2 toward = length > 0.0f ? Vec2{direction.x / length, direction.y / length} : Vec2{};
    const Vec2 origin = from != nullptr ? CenterOf(*from) : Vec2{Camera::kFrameWidth * 0.5f, Camera::kFrameHeight * 0.5f};
    for (Button* button : buttons) {
        if (button == from) continue;
        const Vec2 center = CenterOf(*button);
        const Vec2 offset{center.x - origin.x, center.y - origin.y};
        float score = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        if (from != nullptr) {
            // Ahead of the focus, within 60 degrees of the direction; sideways distance weighs double.
            const float along = offset.x * toward.x + offset.y * toward.y;
            // Straight up, a button 200 ahead and 100 aside scores 200 + 2 * 100 = 400, so one
            // directly ahead at 350 wins although it is farther away.
            const float across = std::fabs(offset.x * toward.y - offset.y * toward.x);
            // Drops buttons level with the focus or behind it; at 100 ahead, up to 180 aside is
            // still accepted.
            if (along <= 1.0f || across > along * 1.8f) continue;
            score = along + 2.0f * across;
        }
        // On equal scores the button met first in the scene walk stays.
        if (score < bestScore) {
            bestScore = score;
            best = button;
        }
    }
    // The old focus stays when nothing lies that way.
    if (best == nullptr) return false;
    Shared().focused = best;
    return true;
}

Button* FocusNavigator::focused() {
    Button* button = Shared().focused.get();
    // The stored handle is left alone while the button is out of reach, so the focus comes back
    // once the button is reachable again.
    return button != nullptr && EventSystem::Reachable(*button) ? button : nullptr;
}

void FocusNavigator::Clear() { Shared().focused = nullptr; }

void FocusNavigator::ApplyGamepad(float unscaledSeconds) {
    if (!Gamepad::active()) return;
    State& state = Shared();
    // Asked once, so the whole frame keeps to one mode; with no check set, the pad walks the
    // buttons.
    const bool aiming = state.aiming && state.aiming();
    if (Gamepad::pressed(PadButton::B) || Gamepad::pressed(PadButton::Start)) Press(Key::Escape);
    if (Gamepad::pressed(PadButton::X)) {
        // On a focused button that takes long presses (a level of the list), X is the long press.
        Button* button = aiming ? nullptr : focused();
        // X acts before the moves below, so it goes to the button focused at the start of the
        // frame.
        if (button != nullptr && button->onLongPress.HasListeners()) {
            button->onLongPress.Raise();
        } else {
            Press(Key::R);
        }
    }
    if (Gamepad::pressed(PadButton::Y)) Press(Key::F);
    if (aiming) {
        Clear();
        if (Gamepad::pressed(PadButton::Left)) Press(Key::Left);
        if (Gamepad::pressed(PadButton::Right)) Press(Key::Right);
        if (Gamepad::pressed(PadButton::A)) Press(Key::Space);
        // The stick turns the aim smoothly, as far as the wheel would in as many notches (a degree each).
        Input::AddWheelNotches(-Gamepad::stick().x * kStickDegreesPerSecond * unscaledSeconds);
        // Leaves before the walking part, or the same presses would also move the focus and click.
        return;
    }
    const std::pair<PadButton, Vec2> directions[] = {{PadButton::Up, {0.0f, 1.0f}},
                                                     {PadButton::Down, {0.0f, -1.0f}},
                                                     {PadButton::Left, {-1.0f, 0.0f}},
                                                     {PadButton::Right, {1.0f, 0.0f}}};
    for (const auto& [button, direction] : directions) {
        // Two directions in one frame make two moves, the second starting from the new focus.
        if (Gamepad::pressed(button) || Gamepad::stickPressed(button)) Move(direction);
    }
    // Comes after the moves, so A pressed along with a direction clicks the button just reached.
    if (Gamepad::pressed(PadButton::A)) {
        // With nothing focused, A answers as Enter would (the end panel's Next).
        if (Button* button = focused()) {
            button->Click();
        } else {
            Press(Key::Return);
        }
    }
}

void FocusNavigator::Reset() {
    Clear();
    Shared().aiming = nullptr;
}

}  // namespace engine
