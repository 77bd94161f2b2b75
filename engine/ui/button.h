// A pressable interface element. Every button records the operation its click
// is bound to ("GameControll.ButtonPause"), so scripts can press it by name.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {

class Image;

class Button : public Component {
public:
    /// The smallest square a tap can reach a button in, in canvas pixels: 44 CSS pixels on a phone 360 wide,
    /// where the 720-pixel canvas is drawn at half size. A smaller button still takes taps that far out.
    static constexpr float kMinimumTouchSize = 88.0f;

    Event<> onClick;
    /// Raised when a press on the button is released over it while it is not interactable, so a
    /// greyed-out control can say why it does nothing. Never raised by Click().
    Event<> onRefused;
    /// Raised when a press stays on the button for kLongPressSeconds without becoming a drag (its release then
    /// clicks nothing), and by a right click on it. Only a button with a listener here takes either.
    Event<> onLongPress;
    static constexpr float kLongPressSeconds = 0.5f;
    bool interactable = true;
    /// "Class.Operation" of the handler wired to onClick.
    std::string binding;
    /// Tinted while pressed; may be null.
    Image* targetGraphic = nullptr;
    /// Multiplies the colour of `targetGraphic` while the button is not interactable.
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    /// Wires `handler` to onClick and records its name.
    void Bind(std::string name, std::function<void()> handler) {
        binding = std::move(name);
        onClick.Add(std::move(handler));
    }
    /// Presses the button as a click would: raises onClick when interactable and active.
    bool Click();
    bool pressed = false;
};

}  // namespace engine
