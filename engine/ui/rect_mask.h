// Clips what the children of its element draw to the element's rectangle,
// and lets the pointer reach them only inside it (a scroll list's viewport).
#pragma once

#include "engine/core/component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
