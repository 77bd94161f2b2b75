#include "engine/physics/swept_path.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"

namespace engine::physics_internal {
namespace {

// A step that bounces more often than this (a circle wedged where it does not
// fit) stops the circle where it is for the rest of the step.
constexpr int kMaxBounces = 16;
// Box2D's threshold as the wrapper sets it: slower impacts do not bounce.
constexpr float kRestitutionThreshold = 0.01f;
// A face counts as met only by motion into it, not by rounding along it.
constexpr float kApproach = 1e-6f;
constexpr float kNoImpact = std::numeric_limits<float>::infinity();
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
// How many movers ahead the step asks for the memory it will read: enough to
// cover the wait for memory, few enough that what comes is still in cache.
constexpr std::size_t kFetchAhead = 8;

Vec2 Rotated(Vec2 vector, float degrees) {
    // The same arithmetic as Transform's, so positions computed here match the ones it reports.
    if (degrees == 0.0f) return vector;
    const float radians = degrees * kDegreesToRadians;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {vector.x * cosine - vector.y * sine, vector.x * sine + vector.y * cosine};
}

Vec2 Min(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vec2 Max(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

// ---- geometry ------------------------------------------------------------------
// A circle of radius r meets an obstacle where its centre meets the obstacle
// grown by r: the offset faces and a circle of radius r round every corner.

struct Feature {
    float distance = 0.0f;  ///< from the point to the obstacle; negative inside a polygon
    Vec2 normal{};          ///< from the obstacle toward the point
};

/// The part of the obstacle closest to `point`.
Feature Closest(const Obstacle& obstacle, Vec2 point) {
    if (obstacle.count == 1) {
        const Vec2 away = point - obstacle.vertices[0];
        const float length = away.Length();
        return {length - obstacle.radius, length > 0.0f ? away / length : Vec2{0.0f, 1.0f}};
    }
    // The face of greatest separation holds the closest point, or one of its ends does.
    int face = 0;
    float separation = -kNoImpact;
    for (int index = 0; index < obstacle.count; ++index) {
        const float candidate = Dot(point - obstacle.vertices[index], obstacle.normals[index]);
        if (candidate > separation) {
            separation = candidate;
            face = index;
        }
    }
    const Vec2 from = obstacle.vertices[face];
    const Vec2 to = obstacle.vertices[(face + 1) % obstacle.count];
    if (separation <= 0.0f) return {separation, obstacle.normals[face]};
    const auto corner = [&point](Vec2 vertex, Vec2 fallback) {
        const Vec2 away = point - vertex;
        const float length = away.Length();
        return Feature{length, length > 0.0f ? away / length : fallback};
    };
    if (Dot(point - from, to - from) <= 0.0f) return corner(from, obstacle.normals[face]);
    if (Dot(point - to, from - to) <= 0.0f) return corner(to, obstacle.normals[face]);
    return {separation, obstacle.normals[face]};
}

/// When a point moving by `move` (t from 0 to 1) first comes within `radius` of `centre`; kNoImpact if never.
float RayCircle(Vec2 point, Vec2 move, Vec2 centre, float radius) {
    const Vec2 relative = point - centre;
    const float b = Dot(relative, move);
    if (b >= 0.0f) return kNoImpact;  // moving away
    const float a = Dot(move, move);
    const float c = Dot(relative, relative) - radius * radius;
    const float discriminant = b * b - a * c;
    if (discriminant < 0.0f) return kNoImpact;
    // The stable root: c / (-b + sqrt) rather than (-b - sqrt) / a.
    const float t = c / (-b + std::sqrt(discriminant));
    return t <= 1.0f ? std::max(t, 0.0f) : kNoImpact;
}

struct Touch {
    float t = kNoImpact;
    Vec2 normal{};
};

/// When a circle of `radius` whose centre starts at `point`, clear of the
/// obstacle, first touches it moving by `move`.
Touch FirstTouch(const Obstacle& obstacle, Vec2 point, Vec2 move, float radius) {
    Touch best;
    if (obstacle.count == 1) {
        best.t = RayCircle(point, move, obstacle.vertices[0], obstacle.radius + radius);
        if (best.t != kNoImpact) best.normal = (point + move * best.t - obstacle.vertices[0]).Normalized();
        return best;
    }
    const float moveLength = move.Length();
    for (int index = 0; index < obstacle.count; ++index) {
        const Vec2 normal = obstacle.normals[index];
        const float into = Dot(move, normal);
        if (into >= -kApproach * moveLength) continue;
        const Vec2 from = obstacle.vertices[index];
        const float separation = Dot(point - from, normal);
        // Already nearer this face's line than r: it can only be met over another face or a corner.
        if (separation < radius) continue;
        const float t = (separation - radius) / -into;
        if (t > 1.0f || t >= best.t) continue;
        const Vec2 edge = obstacle.vertices[(index + 1) % obstacle.count] - from;
        const float along = Dot(point + move * t - from, edge);
        if (along < 0.0f || along > Dot(edge, edge)) continue;
        best = {t, normal};
    }
    for (int index = 0; index < obstacle.count; ++index) {
        const Vec2 vertex = obstacle.vertices[index];
        const float t = RayCircle(point, move, vertex, radius);
        if (t >= best.t) continue;
        best.t = t;
        best.normal = (point + move * t - vertex).Normalized();
    }
    return best;
}

/// The earliest impact of a solid: at once when the circle already overlaps it
/// and moves further in, never when it moves away.
Touch Impact(const Obstacle& obstacle, Vec2 point, Vec2 move, float radius) {
    const Feature closest = Closest(obstacle, point);
    if (closest.distance < radius) {
        if (Dot(move, closest.normal) < -kApproach * move.Length()) return {0.0f, closest.normal};
        return {};
    }
    return FirstTouch(obstacle, point, move, radius);
}

// ---- obstacles from Box2D's fixtures ----------------------------------------------

bool MakeObstacle(const b2Fixture& fixture, Obstacle& out) {
    const b2Body& body = *fixture.GetBody();
    const b2Transform& pose = body.GetTransform();
    const b2Shape& shape = *fixture.GetShape();
    out = {};
    switch (shape.GetType()) {
        case b2Shape::e_circle: {
            const auto& circle = static_cast<const b2CircleShape&>(shape);
            out.count = 1;
            out.vertices[0] = FromB2(b2Mul(pose, circle.m_p));
            out.radius = circle.m_radius;
            out.lower = out.vertices[0] - Vec2{out.radius, out.radius};
            out.upper = out.vertices[0] + Vec2{out.radius, out.radius};
            break;
        }
        case b2Shape::e_polygon: {
            // Box2D's rounding skin is left out: the circle meets the exact polygon.
            const auto& polygon = static_cast<const b2PolygonShape&>(shape);
            out.count = std::min(polygon.m_count, kMaxObstacleVertices);
            out.lower = out.upper = FromB2(b2Mul(pose, polygon.m_vertices[0]));
            for (int index = 0; index < out.count; ++index) {
                out.vertices[index] = FromB2(b2Mul(pose, polygon.m_vertices[index]));
                out.normals[index] = FromB2(b2Mul(pose.q, polygon.m_normals[index]));
                out.lower = Min(out.lower, out.vertices[index]);
                out.upper = Max(out.upper, out.vertices[index]);
            }
            break;
        }
        case b2Shape::e_edge: {
            const auto& edge = static_cast<const b2EdgeShape&>(shape);
            out.count = 2;
            out.vertices[0] = FromB2(b2Mul(pose, edge.m_vertex1));
            out.vertices[1] = FromB2(b2Mul(pose, edge.m_vertex2));
            const Vec2 along = out.vertices[1] - out.vertices[0];
            out.normals[0] = Vec2{along.y, -along.x}.Normalized();
            out.normals[1] = -out.normals[0];
            out.lower = Min(out.vertices[0], out.vertices[1]);
            out.upper = Max(out.vertices[0], out.vertices[1]);
            break;
        }
        default: return false;  // the wrapper builds no chains
    }
    out.layerBit = LayerBit(fixture.GetFilterData().groupIndex);
    out.trigger = fixture.IsSensor();
    out.collider = ColliderOf(const_cast<b2Fixture*>(&fixture));
    out.meetsRestingMovers = body.GetType() != b2_staticBody && body.IsAwake();
    if (body.GetType() != b2_staticBody && body.IsAwake()) out.velocity = FromB2(body.GetLinearVelocity());
    return out.collider != nullptr;
}

bool NeverMovesByItself(BodyKind kind) {
    return kind == BodyKind::Static || kind == BodyKind::ImplicitStatic || kind == BodyKind::ImplicitTrigger;
}

template <typename Keep>
void AddObstacles(PhysicsState& state, std::uint32_t meets, const Keep& keep, std::vector<Obstacle>& out) {
    out.clear();
    for (const auto& owned : state.records) {
        const BodyRecord& record = *owned;
        if (record.body == nullptr || !keep(record.kind)) continue;
        for (const ColliderSlot& slot : record.colliders) {
            for (std::size_t index = 0; index < slot.fixtures.size(); ++index) {
                if ((LayerBit(slot.fixtures[index]->GetFilterData().groupIndex) & meets) == 0) continue;
                Obstacle obstacle;
                if (!MakeObstacle(*slot.fixtures[index], obstacle)) continue;
                obstacle.serial = index < slot.serials.size() ? slot.serials[index] : 0;
                out.push_back(obstacle);
            }
        }
    }
}

// The restitution and friction Box2D would mix for the pair, and a bounce by them.
Vec2 Bounce(Vec2 velocity, Vec2 normal, const Collider2D& mover, const Obstacle& obstacle, float& speed) {
    float moverFriction = 0.0f;
    float moverRestitution = 0.0f;
    float otherFriction = 0.0f;
    float otherRestitution = 0.0f;
    MaterialOf(mover, moverFriction, moverRestitution);
    MaterialOf(*obstacle.collider, otherFriction, otherRestitution);
    const float friction = std::sqrt(moverFriction * otherFriction);
    float restitution = std::max(moverRestitution, otherRestitution);

    Vec2 relative = velocity - obstacle.velocity;
    const float normalSpeed = Dot(relative, normal);
    if (normalSpeed >= 0.0f) return velocity;
    if (-normalSpeed < kRestitutionThreshold) restitution = 0.0f;
    const Vec2 tangent = relative - normal * normalSpeed;
    const float change = -(1.0f + restitution) * normalSpeed;
    relative = restitution == 0.0f ? tangent : relative + normal * change;
    const float slide = tangent.Length();
    if (friction > 0.0f && slide > 0.0f) relative -= tangent * (std::min(slide, friction * change) / slide);
    const Vec2 result = relative + obstacle.velocity;

    const bool perfect = restitution == 1.0f && friction == 0.0f && obstacle.velocity.x == 0.0f &&
                         obstacle.velocity.y == 0.0f;
    if (perfect) {
        // A perfect bounce keeps the speed: the reflection's rounding is not allowed to add up.
        const float length = result.Length();
        return length > 0.0f ? result * (speed / length) : result;
    }
    speed = result.Length();
    return result;
}

}  // namespace

// ---- positions of children --------------------------------------------------------

const ParentPoses::Pose& ParentPoses::Refresh(const GameObject* parent) {
    cached_ = {};
    cached_.parent = parent;
    if (parent == nullptr) return cached_;
    const Transform& parentTransform = parent->transform();
    cached_.position = parentTransform.position().xy();
    cached_.rotation = parentTransform.rotationZ();
    const Vec3 scale = parentTransform.lossyScale();
    cached_.scale = {scale.x, scale.y};
    cached_.plain = cached_.rotation == 0.0f && scale.x == 1.0f && scale.y == 1.0f;
    return cached_;
}

Vec2 ParentPoses::Turned(const Pose& pose, Vec3 local) {
    const Vec2 offset = Rotated({local.x * pose.scale.x, local.y * pose.scale.y}, pose.rotation);
    return {pose.position.x + offset.x, pose.position.y + offset.y};
}

void ParentPoses::PlaceTurned(const Pose& pose, Transform& transform, Vec2 world) {
    const Vec2 unrotated = Rotated(world - pose.position, -pose.rotation);
    transform.SetLocalPosition({pose.scale.x != 0.0f ? unrotated.x / pose.scale.x : 0.0f,
                                pose.scale.y != 0.0f ? unrotated.y / pose.scale.y : 0.0f,
                                transform.localPosition().z});
}

// ---- the path ---------------------------------------------------------------------

void SweptPath::Clear() {
    obstacles_.clear();
    moving_.clear();
    clearanceWanted_ = 0;
    grid_.Build(obstacles_, clearanceWanted_);
    builtVersion_ = ~std::uint64_t{0};
    builtLayers_ = 0;
}

void SweptPath::Rebuild(PhysicsState& state) {
    AddObstacles(state, builtLayers_, NeverMovesByItself, obstacles_);
    grid_.Build(obstacles_, clearanceWanted_);
    builtVersion_ = state.geometryVersion;
}

void SweptPath::CollectMoving(PhysicsState& state) {
    if (state.movingBodyCount == 0) {
        moving_.clear();
        return;
    }
    AddObstacles(state, builtLayers_, [](BodyKind kind) { return kind == BodyKind::Dynamic || kind == BodyKind::Kinematic; },
                 moving_);
}

void SweptPath::Step(PhysicsState& state, float seconds, std::vector<BodyRecord*>& changed) {
    // Only layers that meet some layer can stop or hold a fast mover.
    std::uint32_t meets = 0;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (state.matrix[static_cast<std::size_t>(layer)] != 0) meets |= LayerBit(layer);
    }
    if (meets != builtLayers_) {
        builtLayers_ = meets;
        builtVersion_ = ~std::uint64_t{0};
    }
    if (builtVersion_ != state.geometryVersion) Rebuild(state);
    // Fast movers met layers the clearance map left out: it measures those too from now on.
    if (grid_.clearanceLayers() != clearanceWanted_) grid_.MeasureClearance(obstacles_, clearanceWanted_);
    CollectMoving(state);

    CompactMovers(state);
    ParentPoses poses;
    std::vector<FastMover>& movers = state.movers;
    const std::size_t count = movers.size();
    for (std::size_t index = 0; index < count; ++index) {
        // The step waits on memory more than on arithmetic: ask early for the lines a
        // mover a few places on will read of its object and components (their fields
        // lie past the bases' first 64 bytes). Written out here: GCC drops prefetches
        // in a function of their own as calls without an effect.
        if (index + kFetchAhead < count) {
            const FastMover& ahead = movers[index + kFetchAhead];
            const auto* object = reinterpret_cast<const char*>(ahead.object);
            const auto* rigidbody = reinterpret_cast<const char*>(ahead.rigidbody);
            const auto* circle = reinterpret_cast<const char*>(ahead.circle);
            __builtin_prefetch(object + 64);
            __builtin_prefetch(object + 120);
            __builtin_prefetch(rigidbody + 64);
            __builtin_prefetch(circle + 32);
            __builtin_prefetch(circle + 96);
        }
        FastMover& mover = movers[index];
        if (!FastMoverUnchanged(state, mover)) {
            changed.push_back(mover.record);
            continue;
        }
        GameObject& object = *mover.object;
        // Moved by game code since the last step (or its parent moved): a teleport.
        Transform& transform = object.transform();
        const Vec2 position = poses.WorldOf(transform);
        if (position.x != mover.lastPosition.x || position.y != mover.lastPosition.y) {
            mover.lastPosition = position;
            mover.position = position;
        }
        Move(state, mover, object.layer(), seconds);
        if (!mover.movedLastStep) continue;
        mover.lastPosition = poses.PlaceAndReport(transform, mover.position);
    }
}

void SweptPath::Move(PhysicsState& state, FastMover& body, int layer, float seconds) {
    CircleCollider2D* self = body.circle;
    const std::uint32_t meets = state.matrix[static_cast<std::size_t>(layer)];
    const float radius = body.radius;
    const bool resting = !body.awake;
    body.drawFrom = body.lastPosition;
    body.movedLastStep = false;

    // Colliders already heard from in this step: a pair reports once a step, as with Box2D.
    std::array<const Collider2D*, 16> reported;  // the first reportedCount are set
    std::size_t reportedCount = 0;
    const auto firstReport = [&reported, &reportedCount](const Collider2D* other) {
        for (std::size_t index = 0; index < reportedCount; ++index) {
            if (reported[index] == other) return false;
        }
        if (reportedCount < reported.size()) reported[reportedCount++] = other;
        return true;
    };
    const auto record_event = [&](const Obstacle& obstacle, float time, Vec2 point, Vec2 normal, bool trigger) {
        if (!firstReport(obstacle.collider)) return;
        SweptEvent event;
        event.time = time;
        event.order = eventOrder_++;
        event.mover = self;
        event.other = obstacle.collider;
        event.point = point;
        event.normal = normal;
        event.trigger = trigger;
        state.sweptEvents.push_back(std::move(event));
    };

    Vec2 centre = body.position + body.offset;
    const Vec2 start = centre;
    // A place or velocity that is not a number (game code's, or a save's) moves nothing and meets nothing.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(body.velocity.x) ||
        !std::isfinite(body.velocity.y)) {
        return;
    }

    // In open space, where nothing it meets can be reached within this step, there is nothing to
    // look for. The clearance map leaves out colliders on layers no fast mover has met yet (a
    // trigger for bricks alone), and a mover that meets one of those looks its path up for this step.
    const bool mapped = (meets & ~grid_.clearanceLayers()) == 0;
    if (!mapped) clearanceWanted_ |= meets;
    if (mapped && !resting && moving_.empty() && body.insideCount == 0) {
        const float reach = radius + body.speed * seconds * (1.0f + kApproach);
        if (grid_.OpenAround(centre, reach)) {
            centre += body.velocity * seconds;
            body.position = centre - body.offset;
            body.movedLastStep = centre.x != start.x || centre.y != start.y;
            return;
        }
    }

    // The triggers it was inside, read from its record only when there are any.
    std::array<std::uint32_t, kMaxTrackedTriggers> inside{};
    int insideCount = body.insideCount;
    if (insideCount > 0) inside = body.record->swept.inside;
    const auto wasInside = [&inside, &insideCount](std::uint32_t serial) {
        return std::find(inside.begin(), inside.begin() + insideCount, serial) != inside.begin() + insideCount;
    };

    float elapsed = 0.0f;  // fraction of the step travelled
    for (int bounce = 0;; ++bounce) {
        const float left = 1.0f - elapsed;
        const bool moves = !resting && bounce < kMaxBounces && left > 0.0f;
        const Vec2 move = moves ? body.velocity * (seconds * left) : Vec2{};
        const Vec2 lower = Min(centre, centre + move) - Vec2{radius, radius};
        const Vec2 upper = Max(centre, centre + move) + Vec2{radius, radius};

        candidates_.clear();
        grid_.ForEachOverlapping(lower, upper, meets, [this](std::uint32_t index) { candidates_.push_back(index); });

        // The earliest impact of a solid. Moving bodies are met in their own frame.
        const Obstacle* hit = nullptr;
        Touch impact;
        const auto consider = [&](const Obstacle& obstacle, Vec2 shift, Vec2 relativeMove) {
            if (obstacle.trigger || !moves) return;
            const Touch touch = Impact(obstacle, centre - shift, relativeMove, radius);
            if (touch.t < impact.t) {
                impact = touch;
                hit = &obstacle;
            }
        };
        for (const std::uint32_t index : candidates_) consider(obstacles_[index], {}, move);
        for (const Obstacle& obstacle : moving_) {
            if ((obstacle.layerBit & meets) != 0) {
                consider(obstacle, obstacle.velocity * (seconds * elapsed), move - obstacle.velocity * (seconds * left));
            }
        }
        const float reach = hit != nullptr ? impact.t : 1.0f;

        // Triggers crossed on the way to the impact (or to the end of the step).
        std::array<std::uint32_t, kMaxTrackedTriggers> insideAfter;  // the first insideAfterCount are set
        int insideAfterCount = 0;
        const auto crossTrigger = [&](const Obstacle& obstacle, Vec2 shift, Vec2 relativeMove) {
            if (!obstacle.trigger) return;
            const Vec2 from = centre - shift;
            const bool startsInside = Closest(obstacle, from).distance < radius;
            const float entry = startsInside ? 0.0f : FirstTouch(obstacle, from, relativeMove, radius).t;
            if (entry > reach) return;
            if (!(startsInside && wasInside(obstacle.serial)) && (!resting || obstacle.meetsRestingMovers)) {
                const Vec2 at = from + relativeMove * entry;
                const Vec2 normal = Closest(obstacle, at).normal;
                record_event(obstacle, elapsed + left * entry, at + shift - normal * radius, normal, true);
            }
            const bool endsInside = Closest(obstacle, from + relativeMove * reach).distance < radius;
            if (endsInside && insideAfterCount < kMaxTrackedTriggers) insideAfter[static_cast<std::size_t>(insideAfterCount++)] = obstacle.serial;
        };
        for (const std::uint32_t index : candidates_) crossTrigger(obstacles_[index], {}, move);
        for (const Obstacle& obstacle : moving_) {
            if ((obstacle.layerBit & meets) != 0) {
                crossTrigger(obstacle, obstacle.velocity * (seconds * elapsed),
                             move - obstacle.velocity * (seconds * left));
            }
        }
        std::copy_n(insideAfter.begin(), insideAfterCount, inside.begin());
        insideCount = insideAfterCount;

        if (hit == nullptr) {
            centre += move;
            break;
        }
        centre += move * impact.t;
        record_event(*hit, elapsed + left * impact.t, centre - impact.normal * radius, impact.normal, false);
        body.velocity = Bounce(body.velocity, impact.normal, *self, *hit, body.speed);
        elapsed += left * impact.t;
    }

    if (insideCount > 0) body.record->swept.inside = inside;
    body.insideCount = static_cast<std::uint8_t>(insideCount);
    if (centre.x != start.x || centre.y != start.y) {
        body.position = centre - body.offset;
        body.movedLastStep = true;
    }
}

}  // namespace engine::physics_internal
