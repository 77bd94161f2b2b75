// Root of an interface tree. Canvases draw after the world, in sorting order;
// inside a canvas, elements draw in hierarchy order (children over parents).
#pragma once

#include "engine/core/component.h"

namespace engine {

class Canvas : public Component {
public:
    Canvas() { drawKind = DrawKind::Canvas; }
    int sortingOrder = 0;
};

}  // namespace engine
