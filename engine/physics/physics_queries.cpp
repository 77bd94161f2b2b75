/*
 * Answers ray and box queries over two sets of colliders: Box2D fixtures, found through the world,
 * and fast movers, which are tested by hand from the dense array in the shared physics state. Both
 * queries first bring dirty records in line, then ask the world if there is one, then walk the
 * fast movers and merge those into the same result. The layer mask is applied to both sets by the
 * object's current layer, and triggers are not filtered out.
 */
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

using physics_internal::ColliderOf;
using physics_internal::ExistingWorld;
using physics_internal::FromB2;
using physics_internal::kRadiansPerDegree;
using physics_internal::SyncDirty;
using physics_internal::State;
using physics_internal::ToB2;

// Colliders that only touch the query box from outside stay out of OverlapBoxAll.
constexpr float kOverlapInset = 1e-3f;
// Float precision along a longer ray would put hit points centimetres off.
constexpr float kMaxRayDistance = 1e4f;

Collider2D* ColliderInMask(b2Fixture* fixture, std::uint32_t layerMask) {
    Collider2D* collider = ColliderOf(fixture);
    if (collider == nullptr || (layerMask & LayerBit(collider->gameObject().layer())) == 0) return nullptr;
    return collider;
}

// Fast movers have no Box2D body; their circles are met here, as Box2D meets circles.
template <typename Visit>
void ForEachFastMover(std::uint32_t layerMask, const Visit& visit) {
    // Queries may run between steps, when removed movers still leave entries with a null record in
    // the array, so those are skipped below.
    const physics_internal::PhysicsState& state = physics_internal::State();
    if (state.fastMoverCount == 0) return;
    for (const physics_internal::FastMover& mover : state.movers) {
        if (mover.record == nullptr || mover.record->swept.circle == nullptr) continue;
        Collider2D& circle = *mover.record->swept.circle;
        if ((layerMask & LayerBit(circle.gameObject().layer())) == 0 || !circle.isActiveAndEnabled()) continue;
        visit(circle, mover.position + mover.offset, mover.radius);
    }
}

}  // namespace

// Finds the nearest hit among the fixtures first; a fast mover then replaces it only if strictly
// nearer. The result stays empty when nothing is met.
RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask) {
    // Must come before ExistingWorld: building the first body is what brings the world into being.
    SyncDirty();
    RaycastHit2D hit;
    b2World* world = ExistingWorld();
    const Vec2 unit = direction.Normalized();
    // Written as a negated comparison so that a NaN distance is turned away too.
    if (unit.SquaredLength() == 0.0f || !(distance > 0.0f)) return hit;
    const float reach = std::min(distance, kMaxRayDistance);

    class Closest : public b2RayCastCallback {
    public:
        explicit Closest(std::uint32_t mask) : mask_(mask) {}
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            Collider2D* collider = ColliderInMask(fixture, mask_);
            // To Box2D, -1 means to ignore this fixture and carry on with the ray unclipped.
            if (collider == nullptr) return -1.0f;
            if (fraction < best.fraction || best.collider == nullptr) {
                best.collider = collider;
                best.point = FromB2(point);
                best.normal = FromB2(normal);
                best.fraction = fraction;
            }
            // Clips the ray to this hit. Fixtures arrive in no order of distance, so the search
            // goes on for nearer ones.
            return fraction;
        }
        RaycastHit2D best;

    private:
        std::uint32_t mask_;
    };

    Closest closest(layerMask);
    if (world != nullptr) world->RayCast(&closest, ToB2(origin), ToB2(origin + unit * reach));
    hit = closest.best;
    // Box2D's fraction is of the clipped ray, so it is scaled by reach and not by distance.
    if (hit) hit.distance = hit.fraction * reach;
    // A ray that starts inside a circle does not meet it, as with Box2D.
    ForEachFastMover(layerMask, [&](Collider2D& circle, Vec2 centre, float radius) {
        const Vec2 toOrigin = origin - centre;
        // Solves for where the ray meets the circle; unit has length 1, so the quadratic's leading
        // factor drops out. With origin (0,0), direction (1,0), centre (5,0) and radius 1, along
        // is -5, outside 24, discriminant 1 and the hit is at 5 - 1 = 4.
        const float along = Dot(toOrigin, unit);
        const float outside = Dot(toOrigin, toOrigin) - radius * radius;
        const float discriminant = along * along - outside;
        if (outside < 0.0f || discriminant < 0.0f) return;
        const float at = -along - std::sqrt(discriminant);
        // A negative value means the circle lies behind the origin.
        if (at < 0.0f || at > reach || (hit && at >= hit.distance)) return;
        hit.collider = &circle;
        hit.point = origin + unit * at;
        hit.normal = (hit.point - centre).Normalized();
        hit.distance = at;
    });
    // Callers get the fraction of the distance they asked for: with distance 20000 the reach is
    // 10000, and a hit at 2500 gives 0.125, not 0.25.
    if (hit) hit.fraction = hit.distance / distance;
    return hit;
}

// Takes the angle in degrees and lists each collider once, fixtures' colliders before fast movers.
// The world narrows the candidates by bounding box, then an exact distance test decides.
std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angle, std::uint32_t layerMask) {
    SyncDirty();
    std::vector<Collider2D*> found;
    b2World* world = ExistingWorld();

    const b2Transform boxTransform(ToB2(center), b2Rot(angle * kRadiansPerDegree));
    const float halfWidth = 0.5f * std::abs(size.x);
    const float halfHeight = 0.5f * std::abs(size.y);
    b2AABB bounds;
    // The centre is inside the box, so growing from it gives the exact bounds of the turned
    // corners.
    bounds.lowerBound.Set(center.x, center.y);
    bounds.upperBound.Set(center.x, center.y);
    // Shrunk a little, so a collider that only touches the box from outside does not count.
    const float insetWidth = std::max(halfWidth - kOverlapInset, 0.0f);
    // Stops at zero, so a box thinner than twice the inset shrinks to a segment or point instead
    // of turning inside out.
    const float insetHeight = std::max(halfHeight - kOverlapInset, 0.0f);
    std::array<b2Vec2, 4> corners{b2Vec2(-insetWidth, -insetHeight), b2Vec2(insetWidth, -insetHeight),
                                  b2Vec2(insetWidth, insetHeight), b2Vec2(-insetWidth, insetHeight)};
    // The bounds use the full box, which contains the shrunk one, so no candidate is lost here.
    for (const b2Vec2& corner : {b2Vec2(-halfWidth, -halfHeight), b2Vec2(halfWidth, -halfHeight),
                                 b2Vec2(halfWidth, halfHeight), b2Vec2(-halfWidth, halfHeight)}) {
        const b2Vec2 worldCorner = b2Mul(boxTransform, corner);
        bounds.lowerBound = b2Min(bounds.lowerBound, worldCorner);
        bounds.upperBound = b2Max(bounds.upperBound, worldCorner);
    }

    class Candidates : public b2QueryCallback {
    public:
        bool ReportFixture(b2Fixture* fixture) override {
            fixtures.push_back(fixture);
            return true;
        }
        std::vector<b2Fixture*> fixtures;
    };
    Candidates candidates;
    if (world != nullptr) world->QueryAABB(&candidates, bounds);

    for (b2Fixture* fixture : candidates.fixtures) {
        Collider2D* collider = ColliderInMask(fixture, layerMask);
        if (collider == nullptr) continue;
        // An edge chain has a fixture per segment. Only colliders already found are skipped, so a
        // segment that misses does not rule out the others.
        if (std::find(found.begin(), found.end(), collider) != found.end()) continue;
        const b2Shape* shape = fixture->GetShape();
        bool overlaps = false;
        for (int32 child = 0; child < shape->GetChildCount() && !overlaps; ++child) {
            // Exact geometry: Box2D's skin on polygons and edges would let near neighbours in.
            b2DistanceInput input;
            input.proxyA.Set(corners.data(), static_cast<int32>(corners.size()), 0.0f);
            input.proxyB.Set(shape, child);
            // A circle's proxy is just its centre, so its radius is added back here; for other
            // shapes m_radius is only the skin.
            const float radius = shape->GetType() == b2Shape::e_circle ? shape->m_radius : 0.0f;
            input.transformA = boxTransform;
            input.transformB = fixture->GetBody()->GetTransform();
            input.useRadii = false;
            b2SimplexCache cache;
            // b2Distance reads the cache as a starting guess; a zero count tells it there is none.
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            // Overlapping shapes give distance 0, which would fail a strict comparison with radius
            // 0 without the small tolerance.
            overlaps = output.distance < radius + 10.0f * b2_epsilon;
        }
        if (overlaps) found.push_back(collider);
    }
    ForEachFastMover(layerMask, [&](Collider2D& circle, Vec2 centre, float radius) {
        // The circle's centre in the box's frame, then the nearest point of the (shrunk) box to it.
        const b2Vec2 local = b2MulT(boxTransform, ToB2(centre));
        const Vec2 nearest{std::clamp(local.x, -insetWidth, insetWidth), std::clamp(local.y, -insetHeight, insetHeight)};
        // Same rule as for fixtures: a box 2 wide is shrunk to 0.999 each side, so a circle of
        // radius 0.5 centred 1.5 away is 0.501 off and stays out.
        if ((Vec2{local.x, local.y} - nearest).Length() < radius + 10.0f * b2_epsilon) found.push_back(&circle);
    });
    return found;
}

}  // namespace engine
