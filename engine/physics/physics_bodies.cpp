/*
 * Brings each BodyRecord into line with its game object, as either a Box2D body with fixtures or
 * an entry in the fast mover list. SyncRecord is the main path: it drops dead objects, asks
 * DesiredKind what the object should be, then rebuilds through BuildBody when the kind changed or
 * patches shape, layer, mass and pose in place. Change is found by comparing live component fields
 * with the snapshot taken at the last build. All of it works on the shared State(), whose
 * recordsVersion and geometryVersion counters are raised when bodies or fixtures come and go. A
 * record with a fast mover has no Box2D body, so its kind, not its body pointer, tells that it is
 * built.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_internal.h"

namespace engine::physics_internal {
namespace {

// ---- building bodies and fixtures ---------------------------------------------

constexpr float kDefaultFriction = 0.4f;
// Box2D's default threshold (1 unit/s) swallows the bounce of slow balls.
constexpr float kRestitutionThreshold = 0.01f;
// Smaller shapes make Box2D divide by a zero area.
constexpr float kMinExtent = 1e-4f;

// Exact comparison without tolerance: the smallest change counts, and a NaN never matches, not
// even itself.
bool Same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

// Fills only the field that belongs to the slot's kind; the others keep their defaults. The casts
// are unchecked, so slot.kind must agree with the collider's real class, as KindOf determines it.
ShapeParams CaptureShape(const ColliderSlot& slot) {
    const Collider2D& collider = *slot.collider;
    ShapeParams params;
    params.offset = collider.offset();
    params.trigger = collider.isTrigger();
    switch (slot.kind) {
        case ShapeKind::Circle: params.radius = static_cast<const CircleCollider2D&>(collider).radius(); break;
        case ShapeKind::Box: params.size = static_cast<const BoxCollider2D&>(collider).size; break;
        case ShapeKind::Polygon: params.points = static_cast<const PolygonCollider2D&>(collider).points; break;
        case ShapeKind::Edge: params.points = static_cast<const EdgeCollider2D&>(collider).points; break;
    }
    return params;
}

// Compared field by field every step, without copying the points.
bool StillMatches(const ColliderSlot& slot) {
    const Collider2D& collider = *slot.collider;
    const ShapeParams& params = slot.params;
    // A slot that was never built, or whose fixtures were destroyed, never matches, which forces a
    // build. The slot's scale is not compared, so a change of scale alone does not show up here.
    if (!slot.built || !Same(collider.offset(), params.offset) || collider.isTrigger() != params.trigger) return false;
    // The four-iterator form of std::equal also compares lengths, so an added or removed point
    // counts as a change and neither list is read past its end.
    const auto samePoints = [&params](const std::vector<Vec2>& points) {
        return std::equal(points.begin(), points.end(), params.points.begin(), params.points.end(), Same);
    };
    switch (slot.kind) {
        case ShapeKind::Circle: return static_cast<const CircleCollider2D&>(collider).radius() == params.radius;
        case ShapeKind::Box: return Same(static_cast<const BoxCollider2D&>(collider).size, params.size);
        case ShapeKind::Polygon: return samePoints(static_cast<const PolygonCollider2D&>(collider).points);
        case ShapeKind::Edge: return samePoints(static_cast<const EdgeCollider2D&>(collider).points);
    }
    return false;
}

// A dynamic body with one solid circle and no pull of gravity, marked by the game.
bool FitsSweptPath(const BodyRecord& record) {
    // Dereferenced without a check: DesiredKind calls this only for records that have a
    // Rigidbody2D.
    const Rigidbody2D& rigidbody = *record.rigidbody;
    const PhysicsState& state = State();
    if (!rigidbody.fastMover() || state.fastMoverPath != FastMoverPath::Swept) return false;
    // Must come before front(), which is undefined on an empty list. A second collider rules the
    // body out even when it is a trigger.
    if (record.colliders.size() != 1) return false;
    const ColliderSlot& slot = record.colliders.front();
    if (slot.kind != ShapeKind::Circle || slot.collider->isTrigger()) return false;
    // The product is tested, so either zero gravity or a zero gravity scale is enough: gravity (0,
    // -10) with scale 0 fits, with scale 0.5 it gives (0, -5) and the body goes to Box2D.
    const Vec2 pull = state.gravity * rigidbody.gravityScale();
    return pull.x == 0.0f && pull.y == 0.0f;
}

// A Rigidbody2D decides the kind alone, even with no colliders. Without one, a single solid
// collider makes the whole object static: one solid and one trigger give ImplicitStatic, and the
// trigger still becomes a sensor fixture through its own mark.
BodyKind DesiredKind(const BodyRecord& record) {
    if (record.rigidbody != nullptr) {
        switch (record.rigidbody->bodyType()) {
            case BodyType::Dynamic: return FitsSweptPath(record) ? BodyKind::FastMover : BodyKind::Dynamic;
            case BodyType::Kinematic: return BodyKind::Kinematic;
            case BodyType::Static: return BodyKind::Static;
        }
    }
    // Tested first because std::all_of is true for an empty list, which would turn an object
    // without colliders into a trigger body.
    if (record.colliders.empty()) return BodyKind::None;
    const bool allTriggers = std::all_of(record.colliders.begin(), record.colliders.end(),
                                         [](const ColliderSlot& slot) { return slot.collider->isTrigger(); });
    return allTriggers ? BodyKind::ImplicitTrigger : BodyKind::ImplicitStatic;
}

// Positional initialisation: the values must stay in the order of the fields of RigidbodyParams.
RigidbodyParams CaptureRigidbody(const Rigidbody2D& rigidbody) {
    return {rigidbody.bullet, rigidbody.fixedRotation, rigidbody.gravityScale(), rigidbody.mass};
}

// Category and mask let every pair pass, so groupIndex, which holds the layer, is all that tells
// fixtures apart. Box2D's built-in rule reads that field differently (equal positive groups always
// collide), so it acts as a layer only for code that treats it as one.
b2Filter FilterFor(int layer) {
    b2Filter filter;
    filter.categoryBits = 0xFFFF;
    filter.maskBits = 0xFFFF;
    filter.groupIndex = static_cast<int16>(layer);
    return filter;
}

// Needs record.body, record.kind and record.filterLayer to be set, and a slot whose old fixtures
// are gone, because new ones are appended. The slot counts as built even when its shape is
// rejected, so a degenerate collider is not retried, or warned about, on every sync until one of
// its fields changes.
void BuildFixtures(BodyRecord& record, ColliderSlot& slot) {
    slot.params = CaptureShape(slot);
    slot.built = true;
    const ShapeParams& params = slot.params;
    const Vec2 scale = slot.scale;
    // The offset is added before scaling, so it scales too: local x 1 with offset 0.5 and scale 2
    // lands at 3. Rotation is left to the body's angle.
    const auto place = [&](Vec2 local) { return b2Vec2((local.x + params.offset.x) * scale.x, (local.y + params.offset.y) * scale.y); };

    b2FixtureDef def;
    MaterialOf(*slot.collider, def.friction, def.restitution);
    def.restitutionThreshold = kRestitutionThreshold;
    // Density 1 only makes mass proportional to area; ApplyMass then rescales it to the total the
    // game asks for.
    def.density = record.kind == BodyKind::Dynamic ? 1.0f : 0.0f;
    def.isSensor = params.trigger || record.kind == BodyKind::ImplicitTrigger;
    def.filter = FilterFor(record.filterLayer);
    def.userData.pointer = reinterpret_cast<uintptr_t>(slot.collider);

    // CreateFixture copies the shape, so pointing at a caller's local is fine. Box2D can reuse the
    // address of a destroyed fixture; the serial, stored at the same index as the fixture, tells
    // the new one from the old.
    const auto add = [&](const b2Shape& shape) {
        def.shape = &shape;
        slot.fixtures.push_back(record.body->CreateFixture(&def));
        slot.serials.push_back(++State().nextFixtureSerial);
    };
    ++State().geometryVersion;
    switch (slot.kind) {
        case ShapeKind::Circle: {
            // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 with scale
            // (2, -3) gives 1.5.
            const float radius = params.radius * std::max(std::abs(scale.x), std::abs(scale.y));
            // Written as a negated >= so that a NaN radius is rejected too; a plain < would let it
            // through. The other size tests below use the same form.
            if (!(radius >= kMinExtent)) break;
            b2CircleShape circle;
            circle.m_radius = radius;
            circle.m_p = place({0.0f, 0.0f});
            add(circle);
            break;
        }
        case ShapeKind::Box: {
            // The absolute value keeps a mirrored object (negative scale) from producing a
            // negative extent.
            const float halfWidth = 0.5f * std::abs(params.size.x * scale.x);
            const float halfHeight = 0.5f * std::abs(params.size.y * scale.y);
            if (!(halfWidth >= kMinExtent && halfHeight >= kMinExtent)) break;
            b2PolygonShape box;
            box.SetAsBox(halfWidth, halfHeight, place({0.0f, 0.0f}), 0.0f);
            add(box);
            break;
        }
        case ShapeKind::Polygon: {
            const std::size_t count = params.points.size();
            if (count < 3 || count > b2_maxPolygonVertices) {
                log::Warn("PolygonCollider2D on '" + record.object->name() + "' needs 3 to 8 points; it has no shape");
                break;
            }
            std::array<b2Vec2, b2_maxPolygonVertices> vertices{};
            float twiceArea = 0.0f;
            for (std::size_t index = 0; index < count; ++index) vertices[index] = place(params.points[index]);
            // Shoelace sum, wrapping from the last point to the first. (0,0), (1,0), (0,1) give 0
            // + 1 + 0 = 1, twice the area of 0.5. Points on one line sum to about zero and are
            // dropped below; the sign depends only on winding, which a negative scale flips, and
            // Set builds the hull in its own order.
            for (std::size_t index = 0; index < count; ++index) {
                twiceArea += b2Cross(vertices[index], vertices[(index + 1) % count]);
            }
            if (!(std::abs(twiceArea) >= kMinExtent * kMinExtent)) break;
            b2PolygonShape polygon;
            polygon.Set(vertices.data(), static_cast<int32>(count));
            add(polygon);
            break;
        }
        case ShapeKind::Edge: {
            // Separate two-sided edges: Box2D chains are one-sided, and a wall must stop
            // a ball from either side.
            for (std::size_t index = 0; index + 1 < params.points.size(); ++index) {
                // n points give n - 1 edges and the chain is not closed; fewer than two points
                // give none.
                const b2Vec2 from = place(params.points[index]);
                const b2Vec2 to = place(params.points[index + 1]);
                // Skips only this segment, so a repeated point does not cost the wall its
                // remaining edges.
                if (!(b2DistanceSquared(from, to) >= kMinExtent * kMinExtent)) continue;
                b2EdgeShape edge;
                edge.SetTwoSided(from, to);
                add(edge);
            }
            break;
        }
    }
    // Only the first fixture is published, though an edge collider may own several; null means the
    // collider has no shape in the world.
    slot.collider->fixture = slot.fixtures.empty() ? nullptr : slot.fixtures.front();
    // Box2D recomputes a body's mass from density when such a fixture is added, which overwrites
    // the mass set by ApplyMass.
    record.massDirty = true;
}

// The circle of a fast mover, from its collider as it stands now.
void BuildSweptShape(BodyRecord& record) {
    // FitsSweptPath guarantees exactly one collider, a solid circle. The record's mover must
    // already exist, since its circle, radius and offset are filled in here.
    ColliderSlot& slot = record.colliders.front();
    slot.params = CaptureShape(slot);
    slot.built = true;
    const Vec2 scale = slot.scale;
    SweptBody& swept = record.swept;
    swept.circle = slot.collider;
    FastMover& mover = MoverOf(State(), record);
    mover.circle = static_cast<CircleCollider2D*>(slot.collider);
    // Unlike a Box2D circle, one that is too small is raised to the minimum instead of dropped, so
    // radius 0 becomes 0.0001.
    mover.radius = std::max(slot.params.radius * std::max(std::abs(scale.x), std::abs(scale.y)), kMinExtent);
    const Vec2 scaled{slot.params.offset.x * scale.x, slot.params.offset.y * scale.y};
    const float radians = record.lastRotation * kRadiansPerDegree;
    // Stores the offset already turned into world axes: (1, 0) on an object rotated by 90 degrees
    // becomes (0, 1).
    mover.offset = {scaled.x * std::cos(radians) - scaled.y * std::sin(radians),
                    scaled.x * std::sin(radians) + scaled.y * std::cos(radians)};
    // Here the pointer leads to a SweptBody, not a b2Fixture, so code must know which kind of body
    // it has before casting it.
    slot.collider->fixture = &swept;
}

// Compares with the live Box2D body and calls only the setters that differ. Mass is compared with
// the last snapshot instead and merely flagged, so this has to run before ApplyMass.
void ApplyRigidbody(BodyRecord& record) {
    if (record.rigidbody == nullptr || record.body == nullptr) return;
    const RigidbodyParams params = CaptureRigidbody(*record.rigidbody);
    b2Body& body = *record.body;
    if (body.IsBullet() != params.bullet) body.SetBullet(params.bullet);
    if (body.IsFixedRotation() != params.fixedRotation) body.SetFixedRotation(params.fixedRotation);
    if (body.GetGravityScale() != params.gravityScale) body.SetGravityScale(params.gravityScale);
    if (params.mass != record.rigidbodyParams.mass) record.massDirty = true;
    record.rigidbodyParams = params;
}

// Does nothing until massDirty is set, and clears the flag for kinds that carry no mass as well.
void ApplyMass(BodyRecord& record) {
    if (!record.massDirty || record.body == nullptr) return;
    record.massDirty = false;
    if (record.kind != BodyKind::Dynamic || record.rigidbody == nullptr) return;
    // Box2D spreads the mass by area; the game states the total.
    record.body->ResetMassData();
    b2MassData data;
    record.body->GetMassData(&data);
    const float mass = record.rigidbody->mass;
    // Rotational inertia scales with mass: a shape of area 6 has mass 6 at density 1, so a wanted
    // mass of 3 halves both. A mass of zero or less leaves Box2D's area-based value in place.
    if (data.mass > 0.0f && mass > 0.0f) {
        data.I *= mass / data.mass;
        data.mass = mass;
        record.body->SetMassData(&data);
    }
}

// Writes through the collider and rigidbody pointers, so the components must still be alive;
// EraseRecord avoids this call for dead objects. The record itself stays and can be built again.
void DestroyBody(BodyRecord& record) {
    ++State().recordsVersion;
    for (ColliderSlot& slot : record.colliders) {
        slot.fixtures.clear();
        slot.serials.clear();
        slot.built = false;
        slot.collider->fixture = nullptr;
    }
    if (record.rigidbody != nullptr) {
        record.rigidbody->body = nullptr;
        record.rigidbody->sweptBody = nullptr;
    }
    // Destroying the body also destroys its fixtures, which is why the slots only forget theirs.
    if (record.body != nullptr && State().world) State().world->DestroyBody(record.body);
    if (record.body != nullptr) ++State().geometryVersion;
    // Has to read the kind before it is reset below, as a fast mover has no body pointer to
    // recognise it by.
    if (record.kind == BodyKind::FastMover) RemoveMover(State(), record);
    record.body = nullptr;
    record.kind = BodyKind::None;
    record.movedLastStep = false;
}

// Replaces whatever the record had with a body of the given kind while keeping its motion.
// Velocity and sleep are read before DestroyBody frees their source: the old Box2D body, the old
// mover, or for a first build the velocity the game set in advance.
void BuildBody(BodyRecord& record, BodyKind kind) {
    ++State().recordsVersion;
    b2Vec2 velocity(0.0f, 0.0f);
    float angularVelocity = 0.0f;
    bool awake = true;
    if (record.body != nullptr) {
        velocity = record.body->GetLinearVelocity();
        angularVelocity = record.body->GetAngularVelocity();
        // A static body counts as awake, so one that turns dynamic starts out moving freely
        // instead of asleep.
        awake = record.body->IsAwake() || record.body->GetType() == b2_staticBody;
    } else if (record.kind == BodyKind::FastMover) {
        const FastMover& mover = MoverOf(State(), record);
        velocity = ToB2(mover.velocity);
        awake = mover.awake;
    } else if (record.rigidbody != nullptr) {
        velocity = ToB2(record.rigidbody->pendingVelocity);
        // Cleared once used, so a later first build does not apply the same velocity again.
        record.rigidbody->pendingVelocity = {};
    }
    DestroyBody(record);

    RememberPose(record);
    // Both drawing poses start at the same place, so a new body is not drawn sliding in from
    // elsewhere.
    record.drawFrom = record.lastPosition;
    record.filterLayer = record.object->layer();
    if (kind == BodyKind::FastMover) {
        // A fast mover gets no b2Body: record.body stays null and the rigidbody reaches its state
        // through sweptBody.
        record.kind = kind;
        record.swept = {};
        FastMover& mover = AddMover(State(), record);
        mover.position = mover.lastPosition = mover.drawFrom = record.lastPosition;
        mover.SetVelocity(awake ? FromB2(velocity) : Vec2{});
        mover.awake = awake;
        BuildSweptShape(record);
        record.rigidbody->sweptBody = &record;
        record.rigidbodyParams = CaptureRigidbody(*record.rigidbody);
        return;
    }
    b2BodyDef def;
    def.position = ToB2(record.lastPosition);
    def.angle = record.lastRotation * kRadiansPerDegree;
    // The record's address can be kept here because State().records holds each record through a
    // unique_ptr, so growth of that list does not move it.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&record);
    switch (kind) {
        case BodyKind::Dynamic: def.type = b2_dynamicBody; break;
        case BodyKind::Kinematic: def.type = b2_kinematicBody; break;
        case BodyKind::ImplicitTrigger:
            // Dynamic so that it meets static colliders too; it never moves by itself.
            def.type = b2_dynamicBody;
            def.gravityScale = 0.0f;
            // Box2D stops updating contacts between a sleeping body and static ones, so a sleeping
            // trigger would miss what it is moved onto.
            def.allowSleep = false;
            break;
        default: def.type = b2_staticBody; break;
    }
    if (record.rigidbody != nullptr) {
        const RigidbodyParams params = CaptureRigidbody(*record.rigidbody);
        def.bullet = params.bullet;
        def.fixedRotation = params.fixedRotation;
        def.gravityScale = params.gravityScale;
        record.rigidbodyParams = params;
    } else {
        def.fixedRotation = true;
    }
    record.body = World().CreateBody(&def);
    // Set before the fixtures are built, because BuildFixtures reads it to choose density and
    // sensor.
    record.kind = kind;
    for (ColliderSlot& slot : record.colliders) BuildFixtures(record, slot);
    record.massDirty = true;
    ApplyMass(record);
    if (record.rigidbody != nullptr) {
        record.rigidbody->body = record.body;
        if (kind == BodyKind::Dynamic || kind == BodyKind::Kinematic) {
            record.body->SetLinearVelocity(velocity);
            if (!record.rigidbodyParams.fixedRotation) record.body->SetAngularVelocity(angularVelocity);
            // Comes last: setting a nonzero velocity wakes a Box2D body, and putting it to sleep
            // zeroes the velocity.
            if (!awake) record.body->SetAwake(false);
        }
    }
}

// Treats any difference from the remembered pose as a move by game code. Motion from the
// simulation is not mistaken for one as long as the remembered pose is updated along with the
// transform.
void PushPose(BodyRecord& record) {
    const Transform& transform = record.object->transform();
    const Vec2 position = transform.position().xy();
    const float rotation = transform.rotationZ();
    const bool moved = position.x != record.lastPosition.x || position.y != record.lastPosition.y ||
                       rotation != record.lastRotation;
    // Bodies that never move by themselves are the swept path's cached world.
    if (moved && record.kind != BodyKind::Dynamic && record.kind != BodyKind::Kinematic) ++State().geometryVersion;
    if (moved) record.drawFrom = position;  // a teleport: nothing to draw in between
    // Done even when nothing moved: this body is dynamic for Box2D, yet its pose must come from
    // the transform alone and it must carry no velocity into the step.
    if (record.kind == BodyKind::ImplicitTrigger) {
        record.body->SetTransform(ToB2(position), rotation * kRadiansPerDegree);
        record.body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        record.body->SetAngularVelocity(0.0f);
    } else if (position.x != record.lastPosition.x || position.y != record.lastPosition.y ||
               rotation != record.lastRotation) {
        record.body->SetTransform(ToB2(position), rotation * kRadiansPerDegree);
    }
    record.lastPosition = position;
    record.lastRotation = rotation;
}

}  // namespace

// ---- called by physics2d.cpp --------------------------------------------------

void MaterialOf(const Collider2D& collider, float& friction, float& restitution) {
    friction = collider.sharedMaterial ? collider.sharedMaterial->friction : kDefaultFriction;
    restitution = collider.sharedMaterial ? collider.sharedMaterial->bounciness : 0.0f;
}

// Circle is the fallback, not a tested case. A new collider class must be added here, or it would
// be cast to CircleCollider2D elsewhere.
ShapeKind KindOf(const Collider2D& collider) {
    if (dynamic_cast<const BoxCollider2D*>(&collider) != nullptr) return ShapeKind::Box;
    if (dynamic_cast<const PolygonCollider2D*>(&collider) != nullptr) return ShapeKind::Polygon;
    if (dynamic_cast<const EdgeCollider2D*>(&collider) != nullptr) return ShapeKind::Edge;
    return ShapeKind::Circle;
}

// Leaves the slot unbuilt, so the next StillMatches fails. For a fast mover there is no body and
// no fixture, and this only detaches the collider.
void DestroyFixtures(BodyRecord& record, ColliderSlot& slot) {
    if (record.body != nullptr) {
        for (b2Fixture* fixture : slot.fixtures) record.body->DestroyFixture(fixture);
        if (!slot.fixtures.empty()) record.massDirty = true;
    }
    if (!slot.fixtures.empty()) ++State().geometryVersion;
    slot.fixtures.clear();
    slot.serials.clear();
    slot.built = false;
    slot.collider->fixture = nullptr;
}

// Accepts the current transform as known, so the next PushPose sees no teleport. drawFrom is left
// to the caller.
void RememberPose(BodyRecord& record) {
    const Transform& transform = record.object->transform();
    record.lastPosition = transform.position().xy();
    record.lastRotation = transform.rotationZ();
}

// Materials are shared plain fields that announce no change, so they are compared with each
// fixture. A fast mover has no fixtures, so its null body is never touched.
void RefreshMaterials(BodyRecord& record) {
    for (ColliderSlot& slot : record.colliders) {
        float friction = 0.0f;
        float restitution = 0.0f;
        MaterialOf(*slot.collider, friction, restitution);
        for (b2Fixture* fixture : slot.fixtures) {
            if (fixture->GetFriction() == friction && fixture->GetRestitution() == restitution) continue;
            fixture->SetFriction(friction);
            fixture->SetRestitution(restitution);
            // Contacts mix the material when they are created; existing ones must mix again.
            for (b2ContactEdge* edge = record.body->GetContactList(); edge != nullptr; edge = edge->next) {
                b2Contact* contact = edge->contact;
                // The contact list covers the whole body, so contacts of its other fixtures are
                // passed over.
                if (contact->GetFixtureA() != fixture && contact->GetFixtureB() != fixture) continue;
                contact->ResetFriction();
                contact->ResetRestitution();
            }
        }
    }
}

// Frees the record, so the reference is dangling on return and the caller must stop using it.
void EraseRecord(BodyRecord& record) {
    PhysicsState& state = State();
    ++state.recordsVersion;
    const bool objectAlive = static_cast<bool>(record.objectLife);
    if (objectAlive) {
        DestroyBody(record);
    } else if (record.body != nullptr && state.world) {
        // Its components are mid-destruction; only Box2D's side can be cleaned up.
        state.world->DestroyBody(record.body);
    } else if (record.kind == BodyKind::FastMover) {
        RemoveMover(state, record);
    }
    // The pointers serve only as lookup keys here and are not followed, which keeps this valid for
    // dead components. It must happen before the record that lists them is freed.
    for (const ColliderSlot& slot : record.colliders) state.byComponent.erase(slot.collider);
    if (record.rigidbody != nullptr) state.byComponent.erase(record.rigidbody);
    state.byObject.erase(record.object);
    std::erase_if(state.records, [&record](const std::unique_ptr<BodyRecord>& owned) { return owned.get() == &record; });
}

// A brief check that reads no shape or gravity fields, since their setters report changes. The
// pointer tests come first so that an emptied slot fails before its object is followed.
bool FastMoverUnchanged(const FastMover& mover) {
    return mover.rigidbody != nullptr && mover.circle != nullptr && mover.object->activeInHierarchy();
}

void SyncFastMover(BodyRecord& record, ParentPoses& poses) {
    ColliderSlot& slot = record.colliders.front();
    if (!StillMatches(slot)) BuildSweptShape(record);
    record.filterLayer = record.object->layer();
    // Moved by game code since the last step (or its parent moved): a teleport.
    FastMover& mover = MoverOf(State(), record);
    const Vec2 position = poses.WorldOf(record.object->transform());
    // A teleport moves all three positions together, so nothing is drawn or swept across the gap;
    // velocity and sleep are kept.
    if (position.x != mover.lastPosition.x || position.y != mover.lastPosition.y) {
        mover.lastPosition = position;
        mover.drawFrom = position;
        mover.position = position;
    }
}

// Adding may reallocate the list, so the returned reference, like any other to a mover, holds only
// until the next add. Records therefore keep an index. The caller still has to set position,
// velocity and circle.
FastMover& AddMover(PhysicsState& state, BodyRecord& record) {
    record.moverIndex = state.movers.size();
    FastMover& mover = state.movers.emplace_back();
    mover.record = &record;
    mover.object = record.object;
    mover.rigidbody = record.rigidbody;
    ++state.fastMoverCount;
    return mover;
}

// Blanks the entry instead of erasing it, so the indices held by other records stay valid until
// CompactMovers runs.
void RemoveMover(PhysicsState& state, BodyRecord& record) {
    state.movers[record.moverIndex] = {};
    state.moversToCompact = true;
    --state.fastMoverCount;
}

// Closes the gaps in order and renumbers the owners: [A, empty, B] becomes [A, B] and B's index
// goes from 2 to 1. The write position never passes the read position, so no unread mover is
// overwritten. References to movers taken before are invalid afterwards.
void CompactMovers(PhysicsState& state) {
    if (!state.moversToCompact) return;
    state.moversToCompact = false;
    std::size_t kept = 0;
    for (FastMover& mover : state.movers) {
        if (mover.record == nullptr) continue;
        mover.record->moverIndex = kept;
        state.movers[kept++] = mover;
    }
    state.movers.resize(kept);
}

// Returns false when the record was erased; the caller must not touch it then. With everyStep,
// colliders that are switched off are dropped first.
bool SyncRecord(BodyRecord& record, bool everyStep) {
    if (!record.objectLife) {
        EraseRecord(record);
        return false;
    }
    if (everyStep) {
        // Hooks skipped while a scene builds can leave a component registered that is off.
        for (std::size_t index = 0; index < record.colliders.size();) {
            ColliderSlot& slot = record.colliders[index];
            if (slot.collider->isActiveAndEnabled()) {
                ++index;
                continue;
            }
            // The slot is a reference into the vector being erased from, so everything that needs
            // it comes first. The index stays put because the next slot moves into its place.
            DestroyFixtures(record, slot);
            State().byComponent.erase(slot.collider);
            record.colliders.erase(record.colliders.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    // Asked after the pruning above: a fast mover that just lost its circle no longer fits the
    // swept path and becomes a plain dynamic body.
    const BodyKind kind = DesiredKind(record);
    if (kind == BodyKind::None) {
        EraseRecord(record);
        return false;
    }
    const bool built = record.body != nullptr || record.kind == BodyKind::FastMover;
    if (!built || kind != record.kind) {
        BuildBody(record, kind);
    } else if (kind == BodyKind::FastMover) {
        ParentPoses poses;
        SyncFastMover(record, poses);
    } else {
        // Only changed colliders are rebuilt, so the others keep their fixtures and running
        // contacts.
        for (ColliderSlot& slot : record.colliders) {
            if (StillMatches(slot)) continue;
            DestroyFixtures(record, slot);
            BuildFixtures(record, slot);
        }
        // Runs after the rebuild above, whose fixtures still carry the old layer, so this loop
        // brings old and new ones to the current layer together.
        if (record.object->layer() != record.filterLayer) {
            ++State().geometryVersion;
            record.filterLayer = record.object->layer();
            for (ColliderSlot& slot : record.colliders) {
                for (b2Fixture* fixture : slot.fixtures) fixture->SetFilterData(FilterFor(record.filterLayer));
            }
        }
        ApplyRigidbody(record);
        ApplyMass(record);
        PushPose(record);
    }
    record.dirty = false;
    return true;
}

}  // namespace engine::physics_internal
