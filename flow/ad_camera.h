// A camera that orbits a target about the world's up axis, five degrees a
// step, as a finger moves up or down a touch pad (an ad's showcase view).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class SimpleTouchPad;

class AdCamera : public engine::Component {
public:
    static constexpr float kStepDegrees = 5.0f;

    SimpleTouchPad* touchPad = nullptr;
    /// Not used.
    float rotationSpeed = 10.0f;
    float speed = 10.0f;
    engine::GameObject* target = nullptr;
    float currentTranslation = 0.0f;
    /// The point orbited: where `target` stood at the start.
    engine::Vec3 point{};

    void Start() override;
    void FixedUpdate() override;

    /// Turns the object to face `at`, the world's up kept up (Euler angles: pitch about x, yaw about y).
    static void LookAt(engine::Transform& transform, engine::Vec3 at);
    /// Moves the object round `centre` about the world's up axis by `degrees`, turning it as much.
    static void RotateAround(engine::Transform& transform, engine::Vec3 centre, float degrees);
};

}  // namespace brickvolley
