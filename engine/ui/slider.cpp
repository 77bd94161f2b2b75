#include "engine/ui/slider.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Where `value` sits between the ends, 0..1; a slider with no range sits at its start.
float Fraction(float value, float minValue, float maxValue) {
    const float span = maxValue - minValue;
    return span != 0.0f ? Clamp01((value - minValue) / span) : 0.0f;
}

}  // namespace

void Slider::SetValue(float value) {
    const float previous = value_;
    SetValueWithoutNotify(value);
    if (value_ != previous) onValueChanged.Raise(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    // Either end may be the larger one; std::clamp wants them in order.
    value_ = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    LayoutHandle();
}

float Slider::ValueAt(float canvasX) const {
    const auto* layout = gameObject().GetComponent<RectTransform>();
    if (layout == nullptr) return value_;
    const Rect rect = layout->CanvasRect();
    // The handle's centre stops half its width short of each end, so the pointer maps onto that shorter track.
    const float inset = handleRect != nullptr ? handleRect->CanvasRect().width * 0.5f : 0.0f;
    const float left = rect.x + inset;
    const float width = rect.width - 2.0f * inset;
    if (width <= 0.0f) return minValue;
    return Lerp(minValue, maxValue, Clamp01((canvasX - left) / width));
}

void Slider::LayoutHandle() {
    const float t = Fraction(value_, minValue, maxValue);
    if (handleRect != nullptr) {
        handleRect->anchorMin = handleRect->anchorMax = {t, 0.5f};
        handleRect->anchoredPosition = {};
    }
    if (fillRect != nullptr) fillRect->anchorMax.x = t;
}

}  // namespace engine
