#include "flow/ad_camera.h"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "flow/simple_touch_pad.h"

namespace brickvolley {
namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

}  // namespace

void AdCamera::LookAt(engine::Transform& transform, engine::Vec3 at) {
    const engine::Vec3 from = transform.position();
    const engine::Vec3 toward = at - from;
    const float flat = std::sqrt(toward.x * toward.x + toward.z * toward.z);
    if (flat == 0.0f && toward.y == 0.0f) return;
    // Forward is +z: the yaw turns it about y, the pitch tips it down toward a lower point.
    const float yaw = std::atan2(toward.x, toward.z) * kDegrees;
    const float pitch = -std::atan2(toward.y, flat) * kDegrees;
    transform.SetLocalEulerAngles({pitch, yaw, 0.0f});
}

void AdCamera::RotateAround(engine::Transform& transform, engine::Vec3 centre, float degrees) {
    const float radians = degrees / kDegrees;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const engine::Vec3 offset = transform.position() - centre;
    // A turn about +y, seen from above: x toward -z for a positive angle.
    const engine::Vec3 turned{offset.x * cosine + offset.z * sine, offset.y, -offset.x * sine + offset.z * cosine};
    transform.SetPosition(centre + turned);
    engine::Vec3 angles = transform.localEulerAngles();
    angles.y += degrees;
    transform.SetLocalEulerAngles(angles);
}

void AdCamera::Start() {
    if (target != nullptr) point = target->transform().position();
    LookAt(transform(), point);
}

void AdCamera::FixedUpdate() {
    if (touchPad == nullptr) return;
    const float y = touchPad->GetDirection().y;
    const float translation = y * speed;
    if (translation == currentTranslation) return;
    currentTranslation = translation;
    RotateAround(transform(), point, y < 0.0f ? -kStepDegrees : kStepDegrees);
}

}  // namespace brickvolley
