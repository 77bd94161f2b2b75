// Internal to engine/physics. The swept path: fast movers (dynamic circles that
// never meet one another, such as the balls of a volley) are moved here instead
// of by Box2D. Each step, every awake fast mover travels its full distance:
// the earliest time of impact against the world's other colliders is found
// through a uniform grid, the velocity is reflected exactly, and the rest of
// the step is travelled from there. Collisions and trigger entries along the
// way are recorded with the time they happened, for the post-step dispatch.
//
// What a fast mover meets: static bodies, the implicit bodies of colliders
// without a Rigidbody2D, kinematic bodies (by their velocity), and other
// dynamic bodies, which it treats as immovable obstacles moving at their
// velocity. It never meets another fast mover.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/obstacle_grid.h"

namespace engine {
class CircleCollider2D;
class Collider2D;
class Rigidbody2D;
}  // namespace engine

namespace engine::physics_internal {

struct BodyRecord;
struct PhysicsState;

constexpr int kMaxTrackedTriggers = 8;

/// What a step reads and writes of one fast mover. They stand together in one
/// dense array (PhysicsState::movers), walked in order every step, so a step
/// touches the scattered objects of a ball only where it must: its components'
/// fields (to notice game code changing them) and its transform.
struct FastMover {
    Vec2 position{};     ///< the body's origin: its object's world position
    Vec2 offset{};       ///< from the origin to the circle's centre, in world units
    Vec2 velocity{};
    float speed = 0.0f;  ///< |velocity| as last set; a perfect bounce keeps it exactly
    float radius = 0.0f;
    /// Where its transform stood after the last step (or where game code put it since).
    Vec2 lastPosition{};
    /// Where it stood when the last step began: drawing goes from there to lastPosition.
    Vec2 drawFrom{};
    bool awake = true;
    bool movedLastStep = false;
    /// Trigger shapes the circle overlapped at the end of the last step (listed in the record's SweptBody).
    std::uint8_t insideCount = 0;
    /// Its record, or null once it stopped being a fast mover: the array closes the gap at the next step.
    BodyRecord* record = nullptr;
    /// Its object and components, which the step reads every time (fetched ahead of use).
    GameObject* object = nullptr;
    const Rigidbody2D* rigidbody = nullptr;
    CircleCollider2D* circle = nullptr;
    /// The collider's radius and offset it was built from (checked every step, so kept here).
    float shapeRadius = 0.0f;
    Vec2 shapeOffset{};

    void SetVelocity(Vec2 value) {
        velocity = value;
        speed = value.Length();
    }
};

/// The rest of a fast mover, kept in its record: what a step needs only when a
/// shape changes or the circle comes near a trigger.
struct SweptBody {
    Collider2D* circle = nullptr;  ///< its collider, a CircleCollider2D
    /// The trigger shapes (by serial) the circle overlapped at the end of the last step.
    std::array<std::uint32_t, kMaxTrackedTriggers> inside{};
};

/// A collision or trigger entry of a fast mover, found during a step.
struct SweptEvent {
    float time = 0.0f;        ///< fraction of the step at which it happened
    std::uint32_t order = 0;  ///< the order it was found in, for equal times
    Handle<Collider2D> mover;
    Handle<Collider2D> other;
    Vec2 point{};
    Vec2 normal{};  ///< from the other collider toward the mover
    bool trigger = false;
};

/// World position of transforms that share a parent, without walking the chain
/// again for each. Valid while no parent moves (within a step).
class ParentPoses {
public:
    /// The world position `transform` reports.
    Vec2 WorldOf(const Transform& transform) {
        const Vec3 local = transform.localPosition();
        const Pose& pose = PoseOf(transform);
        // Multiplying by a scale of 1 and turning by 0 degrees change nothing: the same sums either way.
        if (pose.plain) return {pose.position.x + local.x, pose.position.y + local.y};
        return Turned(pose, local);
    }
    /// Moves `transform` so that it reports `world` (its local z stays).
    void Place(Transform& transform, Vec2 world) {
        const Pose& pose = PoseOf(transform);
        if (pose.plain) {
            transform.SetLocalPosition({world.x - pose.position.x, world.y - pose.position.y, transform.localPosition().z});
            return;
        }
        PlaceTurned(pose, transform, world);
    }
    /// Place, then the world position `transform` reports from there: the same sums as WorldOf,
    /// on the local position just written rather than on one read back from the transform.
    Vec2 PlaceAndReport(Transform& transform, Vec2 world) {
        const Pose& pose = PoseOf(transform);
        if (pose.plain) {
            const Vec3 local{world.x - pose.position.x, world.y - pose.position.y, transform.localPosition().z};
            transform.SetLocalPosition(local);
            return {pose.position.x + local.x, pose.position.y + local.y};
        }
        PlaceTurned(pose, transform, world);
        return Turned(pose, transform.localPosition());
    }

private:
    struct Pose {
        const GameObject* parent = nullptr;
        Vec2 position{};
        float rotation = 0.0f;
        Vec2 scale{1.0f, 1.0f};
        bool plain = true;  ///< no rotation and no scale: a child's world position is the parent's plus its own
    };
    const Pose& PoseOf(const Transform& transform) {
        const GameObject* parent = transform.gameObject().parent();
        return parent == cached_.parent ? cached_ : Refresh(parent);
    }
    const Pose& Refresh(const GameObject* parent);
    static Vec2 Turned(const Pose& pose, Vec3 local);
    static void PlaceTurned(const Pose& pose, Transform& transform, Vec2 world);
    Pose cached_;
};

class SweptPath {
public:
    /// Moves every fast mover of `state` through one step of `seconds` and records
    /// its events. Fast movers whose components changed are not moved: they are
    /// left in `changed`, for SyncRecord.
    void Step(PhysicsState& state, float seconds, std::vector<BodyRecord*>& changed);
    /// Forgets the cached world (a fresh world).
    void Clear();
    /// Number of obstacles in the cached world (tests).
    std::size_t obstacleCount() const { return obstacles_.size() + moving_.size(); }

private:
    void Rebuild(PhysicsState& state);
    void CollectMoving(PhysicsState& state);
    void Move(PhysicsState& state, FastMover& mover, int layer, float seconds);

    std::uint64_t builtVersion_ = ~std::uint64_t{0};
    std::uint32_t builtLayers_ = 0;
    /// Layers the fast movers met so far: the clearance map measures the obstacles on these.
    std::uint32_t clearanceWanted_ = 0;
    std::vector<Obstacle> obstacles_;  // never move by themselves; rebuilt when the world changes
    std::vector<Obstacle> moving_;     // kinematic and dynamic bodies; taken again every step
    ObstacleGrid grid_;
    std::uint32_t eventOrder_ = 0;
    std::vector<std::uint32_t> candidates_;
};

}  // namespace engine::physics_internal
