/*
 * Converts the stored canvas position to world coordinates on request, through whichever camera is
 * main at that moment, and clamps positions as they are set.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/gfx/camera.h"

namespace engine {

Vec2 Input::PointerWorldPosition() {
    const Camera* camera = Camera::main();
    return camera != nullptr ? camera->ScreenToWorldPoint(pointer_) : Vec2{};
}

void Input::SetPointerPosition(Vec2 canvasPoint) {
    pointer_ = {std::clamp(canvasPoint.x, 0.0f, Camera::kFrameWidth),
                std::clamp(canvasPoint.y, 0.0f, Camera::FrameHeight())};
}

}  // namespace engine
