// A horizontal slider. Pressing it sets the value under the pointer, dragging
// follows the pointer, and the press and release are events of their own.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class RectTransform;

class Slider : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Event<float> onValueChanged;
    Event<> onPointerDown;
    Event<> onPointerUp;
    bool interactable = true;
    /// The handle, placed along its parent's width by the value; may be null.
    /// Give it a parent track inset by half a handle width so it follows the pointer exactly.
    RectTransform* handleRect = nullptr;
    /// The filled part left of the handle; may be null.
    RectTransform* fillRect = nullptr;

    float value() const { return value_; }
    /// Sets the value (clamped); raises onValueChanged when it changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    /// Value for a canvas x position across the slider's rectangle.
    float ValueAt(float canvasX) const;
    /// Moves the handle and fill to the value.
    void LayoutHandle();

private:
    float value_ = 0.5f;
};

}  // namespace engine
