// Spins the object about its vertical axis at 100 degrees a second (a coin or a gem turning).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace brickvolley {

class Rotate : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 100.0f;

    /// The object's Euler angles, in degrees.
    engine::Vec3 angle{};

    void Start() override { angle = transform().localEulerAngles(); }
    void Update() override;
};

}  // namespace brickvolley
