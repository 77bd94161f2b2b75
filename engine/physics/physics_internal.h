// Internal to engine/physics, shared by physics2d.cpp and physics_queries.cpp.
// Not for game code: it names Box2D types, which stay behind physics2d.h.
#pragma once

#include <box2d/box2d.h>

#include <numbers>

#include "engine/core/math.h"
#include "engine/physics/physics2d.h"

namespace engine::physics_internal {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

inline b2Vec2 ToB2(Vec2 value) {
    return {value.x, value.y};
}
inline Vec2 FromB2(const b2Vec2& value) {
    return {value.x, value.y};
}

/// The collider a fixture was built for; null for fixtures the wrapper did not make.
inline Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

/// The world if one exists (none until a body is built); a query must not create one.
b2World* ExistingWorld();

/// Builds what enable/disable hooks changed, so queries see it before the next step.
void SyncDirty();

}  // namespace engine::physics_internal
