// An element that takes drags and the mouse wheel, such as a scroll list.
// A press that starts on a button inside it turns into a drag of the handler
// once the pointer has moved far enough; that button then does not click.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_area.h"

namespace engine {

class DragHandler : public Component {
public:
    /// The press point, once the pointer has moved past the drag threshold.
    virtual void OnBeginDrag(const PointerEventData& /*data*/) {}
    virtual void OnDrag(const PointerEventData& /*data*/) {}
    virtual void OnEndDrag(const PointerEventData& /*data*/) {}
    /// Wheel notches over the element: positive when turned away from the player (toward the top).
    virtual void OnScroll(float /*notches*/) {}
};

}  // namespace engine
