// A rectangle that reports pointer press, drag, release, enter and exit
// (the play area that aims the volley).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {

/// Where the pointer is, in canvas pixels.
struct PointerEventData {
    Vec2 position{};
};

class PointerArea : public Component {
public:
    Event<const PointerEventData&> onPointerDown;
    Event<const PointerEventData&> onDrag;
    Event<const PointerEventData&> onPointerUp;
    Event<const PointerEventData&> onPointerEnter;
    Event<const PointerEventData&> onPointerExit;
    /// The operation names wired to the events (for dumps and scripts).
    std::string binding;
};

}  // namespace engine
