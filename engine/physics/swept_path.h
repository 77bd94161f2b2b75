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

namespace engine {
class Collider2D;
}  // namespace engine

namespace engine::physics_internal {

struct BodyRecord;
struct PhysicsState;

constexpr int kMaxObstacleVertices = 8;
constexpr int kMaxTrackedTriggers = 8;

/// A fast mover's own body; it has no Box2D body.
struct SweptBody {
    Vec2 position{};     ///< the body's origin: its object's world position
    Vec2 offset{};       ///< from the origin to the circle's centre, in world units
    Vec2 velocity{};
    float speed = 0.0f;  ///< |velocity| as last set; a perfect bounce keeps it exactly
    float radius = 0.0f;
    bool awake = true;
    Collider2D* circle = nullptr;  ///< its collider, a CircleCollider2D
    float shapeRadius = 0.0f;      ///< the collider's radius and offset it was built from
    Vec2 shapeOffset{};
    /// The trigger shapes (by serial) the circle overlapped at the end of the last step.
    std::array<std::uint32_t, kMaxTrackedTriggers> inside{};
    int insideCount = 0;

    void SetVelocity(Vec2 value) {
        velocity = value;
        speed = value.Length();
    }
};

/// One shape a fast mover can meet, in world coordinates.
struct Obstacle {
    Vec2 lower{};  ///< bounds
    Vec2 upper{};
    /// A circle's centre (count 1), a segment's ends (count 2) or a convex
    /// polygon counter-clockwise (count 3 and up).
    std::array<Vec2, kMaxObstacleVertices> vertices{};
    /// The outward normal of the edge from vertex i to vertex i + 1 (a segment has both sides).
    std::array<Vec2, kMaxObstacleVertices> normals{};
    int count = 0;
    float radius = 0.0f;  ///< circles only
    Vec2 velocity{};      ///< bodies that move by themselves
    Collider2D* collider = nullptr;
    std::uint32_t layerBit = 0;
    std::uint32_t serial = 0;  ///< new for every fixture built, so a rebuilt trigger is entered afresh
    bool trigger = false;
    /// Its body never sleeps, so its trigger also meets fast movers at rest (as Box2D does).
    bool meetsRestingMovers = false;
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

/// Uniform grid over the bounds of the obstacles; each cell lists the obstacles
/// that overlap it, with their bounds, so a query reads one run of memory per row.
class ObstacleGrid {
public:
    void Build(const std::vector<Obstacle>& obstacles);
    /// How far every point near `point` is from the nearest obstacle at least
    /// (0 where an obstacle may be close, up to a few cells in open space).
    float ClearanceAt(Vec2 point) const {
        if (columns_ == 0) return kOpenClearance;
        const float x = (point.x - origin_.x) * inverseClearanceCell_;
        const float y = (point.y - origin_.y) * inverseClearanceCell_;
        if (x < 0.0f || y < 0.0f || x >= static_cast<float>(clearanceColumns_) ||
            y >= static_cast<float>(clearanceRows_)) {
            return 0.0f;
        }
        return clearance_[static_cast<std::size_t>(static_cast<int>(y) * clearanceColumns_ + static_cast<int>(x))];
    }
    /// The most ClearanceAt tells, and what it tells of a world without obstacles.
    static constexpr float kOpenClearance = 1e30f;
    /// Calls `visit(index)` once for every obstacle on a layer of `layers` whose bounds overlap the box.
    template <typename Visit>
    void ForEachOverlapping(Vec2 lower, Vec2 upper, std::uint32_t layers, const Visit& visit) const;

private:
    struct Entry {
        Vec2 lower{};
        Vec2 upper{};
        std::uint32_t layerBit = 0;
        std::uint32_t index = 0;
        // The obstacle's first cell: a query visits an obstacle that spans several
        // cells only in the first of them that both cover, so it comes once.
        std::int32_t column0 = 0;
        std::int32_t row0 = 0;
    };
    void CellRange(Vec2 lower, Vec2 upper, int& column0, int& row0, int& column1, int& row1) const;
    void MeasureClearance(const std::vector<Obstacle>& obstacles);

    Vec2 origin_{};
    float inverseCell_ = 1.0f;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::uint32_t> cellStart_;  // columns_ * rows_ + 1 offsets into entries_
    std::vector<Entry> entries_;
    std::vector<float> scratch_;
    std::vector<std::uint32_t> fill_;
    // A finer grid of the distance from each of its cells to the nearest obstacle's bounds, capped.
    float inverseClearanceCell_ = 1.0f;
    int clearanceColumns_ = 0;
    int clearanceRows_ = 0;
    std::vector<float> clearance_;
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
    void Move(PhysicsState& state, BodyRecord& record, float seconds);

    std::uint64_t builtVersion_ = ~std::uint64_t{0};
    std::uint32_t builtLayers_ = 0;
    std::vector<Obstacle> obstacles_;  // never move by themselves; rebuilt when the world changes
    std::vector<Obstacle> moving_;     // kinematic and dynamic bodies; taken again every step
    ObstacleGrid grid_;
    std::uint32_t eventOrder_ = 0;
    std::vector<std::uint32_t> candidates_;
};

}  // namespace engine::physics_internal
