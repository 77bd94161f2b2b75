/*
 * Tracks the main camera and converts points between canvas pixels and world units, with the
 * camera's position at the middle of the frame.
 */
#include "engine/gfx/camera.h"

#include "engine/core/game_object.h"
#include "engine/gfx/screen.h"

namespace engine {
namespace {

Handle<Camera>& MainCamera() {
    static Handle<Camera> camera;
    return camera;
}

}  // namespace

Camera* Camera::main() { return MainCamera().get(); }

float Camera::FrameHeight() { return Screen::frameHeight(); }

void Camera::OnEnable() { MainCamera() = this; }

void Camera::OnDisable() {
    // If another camera was enabled since, it stays the main one.
    if (MainCamera().get() == this) MainCamera() = nullptr;
}

Vec2 Camera::ScreenToWorldPoint(Vec2 canvasPoint) const {
    const Vec2 center = transform().position().xy();
    const float frameHeight = FrameHeight();
    // One scale serves both axes: size 8 on a 1280-pixel frame gives 0.0125 units per pixel, so
    // canvas x 720 lies 4.5 units right of the centre.
    const float unitsPerPixel = orthographicSize * 2.0f / frameHeight;
    return {center.x + (canvasPoint.x - kFrameWidth * 0.5f) * unitsPerPixel,
            center.y + (canvasPoint.y - frameHeight * 0.5f) * unitsPerPixel};
}

Vec2 Camera::WorldToScreenPoint(Vec2 worldPoint) const {
    const Vec2 center = transform().position().xy();
    const float frameHeight = FrameHeight();
    const float pixelsPerUnit = frameHeight / (orthographicSize * 2.0f);
    return {(worldPoint.x - center.x) * pixelsPerUnit + kFrameWidth * 0.5f,
            (worldPoint.y - center.y) * pixelsPerUnit + frameHeight * 0.5f};
}

}  // namespace engine
