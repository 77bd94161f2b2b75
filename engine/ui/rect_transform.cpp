/*
 * Turns anchors, pivot and size into rectangles in canvas pixels. LayoutRect recurses through the
 * nearest ancestor that has a RectTransform, up to the whole frame, and ignores scale; CanvasRect
 * starts from that result and applies the scales in a second pass. Nothing is cached, so a call
 * walks the ancestors again and sees changed fields at once.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"

namespace engine {
namespace {

const RectTransform* ParentRect(const GameObject& object) {
    for (const GameObject* parent = object.parent(); parent != nullptr; parent = parent->parent()) {
        if (const auto* rect = parent->GetComponent<RectTransform>()) return rect;
    }
    return nullptr;
}

}  // namespace

Rect RectTransform::LayoutRect() const {
    const RectTransform* parentRect = ParentRect(gameObject());
    const Rect parent = parentRect != nullptr ? parentRect->LayoutRect()
                                              : Rect{0.0f, 0.0f, Camera::kFrameWidth, Camera::FrameHeight()};
    const float anchorLeft = parent.x + parent.width * anchorMin.x;
    const float anchorRight = parent.x + parent.width * anchorMax.x;
    const float anchorBottom = parent.y + parent.height * anchorMin.y;
    const float anchorTop = parent.y + parent.height * anchorMax.y;
    // Anchors that meet span 0, so sizeDelta is the size itself; anchors at 0 and 1 in a 720-wide
    // parent with a sizeDelta.x of -40 give 680.
    const float width = anchorRight - anchorLeft + sizeDelta.x;
    const float height = anchorTop - anchorBottom + sizeDelta.y;
    // The pivot sits at the anchors' reference point plus the anchored position.
    const float pivotX = anchorLeft + (anchorRight - anchorLeft) * pivot.x + anchoredPosition.x;
    const float pivotY = anchorBottom + (anchorTop - anchorBottom) * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

Rect RectTransform::CanvasRect() const {
    Rect rect = LayoutRect();
    // Scales apply like nested transforms: our own about our pivot first, then
    // each ancestor's about its pivot, so a pop-up scaled to 0 shrinks its children too.
    for (const GameObject* object = &gameObject(); object != nullptr; object = object->parent()) {
        const auto* layout = object->GetComponent<RectTransform>();
        if (layout == nullptr) continue;
        const Vec3 scale = object->transform().localScale();
        if (scale.x == 1.0f && scale.y == 1.0f) continue;
        // The unscaled rectangle is enough for the pivot: an object's own scale leaves its pivot
        // in place, and scales further up reach the whole result in later rounds.
        const Rect own = layout->LayoutRect();
        const float pivotX = own.x + own.width * layout->pivot.x;
        const float pivotY = own.y + own.height * layout->pivot.y;
        // With a pivot at 100 and a scale of 0.5, a left edge at 60 moves to 80 and a width of 80
        // becomes 40.
        rect.x = pivotX + (rect.x - pivotX) * scale.x;
        rect.y = pivotY + (rect.y - pivotY) * scale.y;
        rect.width *= scale.x;
        rect.height *= scale.y;
    }
    return rect;
}

Vec2 AnchoredPosition(const GameObject& element) {
    if (const auto* rect = element.GetComponent<RectTransform>()) return rect->anchoredPosition;
    return element.transform().localPosition().xy();
}

void SetAnchoredPosition(GameObject& element, Vec2 position) {
    if (auto* rect = element.GetComponent<RectTransform>()) {
        rect->anchoredPosition = position;
    } else {
        // Z becomes 0, so an object without a RectTransform loses any local depth it had.
        element.transform().SetLocalPosition({position.x, position.y, 0.0f});
    }
}

}  // namespace engine
