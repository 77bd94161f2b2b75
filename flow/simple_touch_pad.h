// A touch pad: while a finger drags on it, the direction from where it was
// pressed to where it is now; no direction otherwise.
#pragma once

#include "engine/core/math.h"
#include "engine/ui/drag_handler.h"

namespace brickvolley {

class SimpleTouchPad : public engine::DragHandler {
public:
    /// A unit vector while dragging, (0, 0) otherwise.
    engine::Vec2 GetDirection() const { return direction_; }

    void OnBeginDrag(const engine::PointerEventData& data) override {
        origin_ = data.position;
        direction_ = {};
    }
    void OnDrag(const engine::PointerEventData& data) override { direction_ = (data.position - origin_).Normalized(); }
    void OnEndDrag(const engine::PointerEventData& /*data*/) override { direction_ = {}; }
    void OnDisable() override { direction_ = {}; }

private:
    engine::Vec2 origin_{};
    engine::Vec2 direction_{};
};

}  // namespace brickvolley
