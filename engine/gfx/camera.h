// The orthographic camera of a scene. The frame is the logical 720 × 1280
// portrait canvas; the camera maps it onto the world around its position.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Camera : public Component {
public:
    /// Half the visible height in world units.
    float orthographicSize = 8.0f;
    Color backgroundColor = Color::Rgb(0x1b1d2b);

    /// The camera of the most recently enabled camera object, or nullptr.
    static Camera* main();

    /// Logical frame size in pixels at 9:16; y of canvas points grows upward from the bottom edge.
    /// A taller screen has a taller frame: FrameHeight() is the height in use.
    static constexpr float kFrameWidth = 720.0f;
    static constexpr float kFrameHeight = 1280.0f;
    static float FrameHeight();

    /// World point under a canvas point (pixels from the bottom-left corner of the frame).
    Vec2 ScreenToWorldPoint(Vec2 canvasPoint) const;
    Vec2 WorldToScreenPoint(Vec2 worldPoint) const;
    float HalfWidth() const { return orthographicSize * kFrameWidth / FrameHeight(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
