// Layout of an interface element inside its parent's rectangle, in canvas
// pixels (the 720 × 1280 reference frame, y up from the bottom edge).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

/// A rectangle in canvas pixels.
struct Rect {
    float x = 0.0f;       ///< left edge
    float y = 0.0f;       ///< bottom edge
    float width = 0.0f;
    float height = 0.0f;
    /// An empty rectangle (a pop-up scaled to nothing) contains no point at all.
    bool Contains(Vec2 point) const {
        return width > 0.0f && height > 0.0f && point.x >= x && point.x <= x + width && point.y >= y &&
               point.y <= y + height;
    }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// Offset of the pivot from the anchor point, in pixels.
    Vec2 anchoredPosition{};
    /// Size added to the anchors' span, in pixels (the size itself when both anchors meet).
    Vec2 sizeDelta{100.0f, 100.0f};

    /// Rectangle before any scale: from the parent's rectangle (or the whole canvas at the root).
    Rect LayoutRect() const;
    /// Rectangle as drawn: LayoutRect scaled about its pivot by the local scales of this object and its ancestors.
    Rect CanvasRect() const;

    /// Convenience for scene builders: a fixed-size element centred at `position` relative to the anchor.
    void Place(Vec2 anchor, Vec2 position, Vec2 size) {
        anchorMin = anchorMax = anchor;
        anchoredPosition = position;
        sizeDelta = size;
    }
    /// Convenience: stretch over the parent with the given margins (left, bottom, right, top).
    void Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f) {
        anchorMin = {0.0f, 0.0f};
        anchorMax = {1.0f, 1.0f};
        pivot = {0.5f, 0.5f};
        anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
        sizeDelta = {-(left + right), -(bottom + top)};
    }
};

/// An element's place in its parent's layout: the anchored position of its RectTransform, or the local
/// position of an object that has none.
Vec2 AnchoredPosition(const GameObject& element);
void SetAnchoredPosition(GameObject& element, Vec2 position);

}  // namespace engine
