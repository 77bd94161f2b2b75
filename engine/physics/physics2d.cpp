#include "engine/physics/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

using physics_internal::ColliderOf;
using physics_internal::FromB2;
using physics_internal::kRadiansPerDegree;
using physics_internal::SyncDirty;
using physics_internal::ToB2;

constexpr float kDefaultFriction = 0.4f;
// Box2D's default threshold (1 unit/s) swallows the bounce of slow balls.
constexpr float kRestitutionThreshold = 0.01f;
// Box2D clamps travel per step at b2_maxTranslation (2 units); stay well below it.
constexpr float kMaxTravelPerSubStep = 1.5f;
// A ball going mad must not freeze the frame in sub-steps.
constexpr int kMaxSubSteps = 256;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Smaller shapes make Box2D divide by a zero area.
constexpr float kMinExtent = 1e-4f;
constexpr int kLayerCount = 32;

// Set once the world state is gone at exit; components destroyed later must not touch it.
constinit bool stateGone = false;

bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

enum class ShapeKind { Circle, Box, Polygon, Edge };

// What a body is, as far as Box2D cares; a change means a new body.
enum class BodyKind { None, Dynamic, Kinematic, Static, ImplicitStatic, ImplicitTrigger };

bool Same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

// The collider fields a fixture was built from, to notice game code changing them.
struct ShapeParams {
    float radius = 0.0f;
    Vec2 size{};
    Vec2 offset{};
    std::vector<Vec2> points;
    bool trigger = false;
};

struct RigidbodyParams {
    bool bullet = false;
    bool fixedRotation = true;
    float gravityScale = 1.0f;
    float mass = 1.0f;
};

struct ColliderSlot {
    Collider2D* collider = nullptr;
    ShapeKind kind = ShapeKind::Circle;
    Vec2 scale{1.0f, 1.0f};  // lossy scale when the collider was enabled
    bool built = false;
    ShapeParams params;
    std::vector<b2Fixture*> fixtures;  // an edge chain has one per segment
};

struct BodyRecord {
    GameObject* object = nullptr;
    Handle<GameObject> objectLife;
    Rigidbody2D* rigidbody = nullptr;
    std::vector<ColliderSlot> colliders;
    b2Body* body = nullptr;
    BodyKind kind = BodyKind::None;
    RigidbodyParams rigidbodyParams;
    Vec2 lastPosition{};
    float lastRotation = 0.0f;  // degrees, as the transform reported it
    int filterLayer = 0;
    bool dirty = true;
    bool massDirty = false;
};

struct ContactRecord {
    Handle<Collider2D> a;
    Handle<Collider2D> b;
    Vec2 point{};
    Vec2 normal{};  // from a toward b
    bool sensor = false;
};

class ContactRecorder : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
};

// Box2D's category bits are 16 wide and our layers go to 31, so the layer rides in
// groupIndex and the matrix decides here.
class LayerFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

struct PhysicsState {
    PhysicsState() { ResetMatrix(); }
    ~PhysicsState() {
        world.reset();
        stateGone = true;
    }
    PhysicsState(const PhysicsState&) = delete;
    PhysicsState& operator=(const PhysicsState&) = delete;

    void ResetMatrix() { matrix.fill(~0u); }

    // The listener and filter outlive the world that points at them.
    ContactRecorder recorder;
    LayerFilter filter;
    std::unique_ptr<b2World> world;
    Vec2 gravity{};
    std::array<std::uint32_t, kLayerCount> matrix{};
    std::vector<std::unique_ptr<BodyRecord>> records;  // creation order keeps runs repeatable
    std::unordered_map<const GameObject*, BodyRecord*> byObject;
    std::unordered_map<const Component*, BodyRecord*> byComponent;
    std::vector<ContactRecord> contacts;
    std::vector<std::pair<const Collider2D*, const Collider2D*>> begunThisStep;
    bool anyDirty = false;
};

PhysicsState& State() {
    static PhysicsState state;
    return state;
}

b2World& World() {
    PhysicsState& state = State();
    if (!state.world) {
        state.world = std::make_unique<b2World>(ToB2(state.gravity));
        state.world->SetContactListener(&state.recorder);
        state.world->SetContactFilter(&state.filter);
    }
    return *state.world;
}

void ContactRecorder::BeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr || a == b) return;
    PhysicsState& state = State();
    using Pair = std::pair<const Collider2D*, const Collider2D*>;
    const Pair key = std::less<const Collider2D*>()(a, b) ? Pair(a, b) : Pair(b, a);
    if (std::find(state.begunThisStep.begin(), state.begunThisStep.end(), key) != state.begunThisStep.end()) return;
    state.begunThisStep.push_back(key);

    ContactRecord record{a, b, {}, {}, contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()};
    if (!record.sensor) {
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        const int count = contact->GetManifold()->pointCount;
        b2Vec2 point(0.0f, 0.0f);
        for (int index = 0; index < count; ++index) point += manifold.points[index];
        if (count > 0) {
            point *= 1.0f / static_cast<float>(count);
        } else {
            point = 0.5f * (contact->GetFixtureA()->GetBody()->GetPosition() +
                            contact->GetFixtureB()->GetBody()->GetPosition());
        }
        record.point = FromB2(point);
        record.normal = FromB2(manifold.normal);
    }
    state.contacts.push_back(std::move(record));
}

bool LayerFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const int layerA = fixtureA->GetFilterData().groupIndex;
    const int layerB = fixtureB->GetFilterData().groupIndex;
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return true;
    return (State().matrix[static_cast<std::size_t>(layerA)] & LayerBit(layerB)) != 0;
}

// ---- building bodies and fixtures ---------------------------------------------

ShapeKind KindOf(const Collider2D& collider) {
    if (dynamic_cast<const BoxCollider2D*>(&collider) != nullptr) return ShapeKind::Box;
    if (dynamic_cast<const PolygonCollider2D*>(&collider) != nullptr) return ShapeKind::Polygon;
    if (dynamic_cast<const EdgeCollider2D*>(&collider) != nullptr) return ShapeKind::Edge;
    return ShapeKind::Circle;
}

ShapeParams CaptureShape(const ColliderSlot& slot) {
    const Collider2D& collider = *slot.collider;
    ShapeParams params;
    params.offset = collider.offset;
    params.trigger = collider.isTrigger;
    switch (slot.kind) {
        case ShapeKind::Circle: params.radius = static_cast<const CircleCollider2D&>(collider).radius; break;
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
    if (!slot.built || !Same(collider.offset, params.offset) || collider.isTrigger != params.trigger) return false;
    const auto samePoints = [&params](const std::vector<Vec2>& points) {
        return std::equal(points.begin(), points.end(), params.points.begin(), params.points.end(), Same);
    };
    switch (slot.kind) {
        case ShapeKind::Circle: return static_cast<const CircleCollider2D&>(collider).radius == params.radius;
        case ShapeKind::Box: return Same(static_cast<const BoxCollider2D&>(collider).size, params.size);
        case ShapeKind::Polygon: return samePoints(static_cast<const PolygonCollider2D&>(collider).points);
        case ShapeKind::Edge: return samePoints(static_cast<const EdgeCollider2D&>(collider).points);
    }
    return false;
}

BodyKind DesiredKind(const BodyRecord& record) {
    if (record.rigidbody != nullptr) {
        switch (record.rigidbody->bodyType) {
            case BodyType::Dynamic: return BodyKind::Dynamic;
            case BodyType::Kinematic: return BodyKind::Kinematic;
            case BodyType::Static: return BodyKind::Static;
        }
    }
    if (record.colliders.empty()) return BodyKind::None;
    const bool allTriggers = std::all_of(record.colliders.begin(), record.colliders.end(),
                                         [](const ColliderSlot& slot) { return slot.collider->isTrigger; });
    return allTriggers ? BodyKind::ImplicitTrigger : BodyKind::ImplicitStatic;
}

RigidbodyParams CaptureRigidbody(const Rigidbody2D& rigidbody) {
    return {rigidbody.bullet, rigidbody.fixedRotation, rigidbody.gravityScale, rigidbody.mass};
}

void MaterialOf(const Collider2D& collider, float& friction, float& restitution) {
    friction = collider.sharedMaterial ? collider.sharedMaterial->friction : kDefaultFriction;
    restitution = collider.sharedMaterial ? collider.sharedMaterial->bounciness : 0.0f;
}

b2Filter FilterFor(int layer) {
    b2Filter filter;
    filter.categoryBits = 0xFFFF;
    filter.maskBits = 0xFFFF;
    filter.groupIndex = static_cast<int16>(layer);
    return filter;
}

void DestroyFixtures(BodyRecord& record, ColliderSlot& slot) {
    if (record.body != nullptr) {
        for (b2Fixture* fixture : slot.fixtures) record.body->DestroyFixture(fixture);
        if (!slot.fixtures.empty()) record.massDirty = true;
    }
    slot.fixtures.clear();
    slot.built = false;
    slot.collider->fixture = nullptr;
}

void BuildFixtures(BodyRecord& record, ColliderSlot& slot) {
    slot.params = CaptureShape(slot);
    slot.built = true;
    const ShapeParams& params = slot.params;
    const Vec2 scale = slot.scale;
    const auto place = [&](Vec2 local) { return b2Vec2((local.x + params.offset.x) * scale.x, (local.y + params.offset.y) * scale.y); };

    b2FixtureDef def;
    MaterialOf(*slot.collider, def.friction, def.restitution);
    def.restitutionThreshold = kRestitutionThreshold;
    def.density = record.kind == BodyKind::Dynamic ? 1.0f : 0.0f;
    def.isSensor = params.trigger || record.kind == BodyKind::ImplicitTrigger;
    def.filter = FilterFor(record.filterLayer);
    def.userData.pointer = reinterpret_cast<uintptr_t>(slot.collider);

    const auto add = [&](const b2Shape& shape) {
        def.shape = &shape;
        slot.fixtures.push_back(record.body->CreateFixture(&def));
    };
    switch (slot.kind) {
        case ShapeKind::Circle: {
            const float radius = params.radius * std::max(std::abs(scale.x), std::abs(scale.y));
            if (!(radius >= kMinExtent)) break;
            b2CircleShape circle;
            circle.m_radius = radius;
            circle.m_p = place({0.0f, 0.0f});
            add(circle);
            break;
        }
        case ShapeKind::Box: {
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
                const b2Vec2 from = place(params.points[index]);
                const b2Vec2 to = place(params.points[index + 1]);
                if (!(b2DistanceSquared(from, to) >= kMinExtent * kMinExtent)) continue;
                b2EdgeShape edge;
                edge.SetTwoSided(from, to);
                add(edge);
            }
            break;
        }
    }
    slot.collider->fixture = slot.fixtures.empty() ? nullptr : slot.fixtures.front();
    record.massDirty = true;
}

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

void ApplyMass(BodyRecord& record) {
    if (!record.massDirty || record.body == nullptr) return;
    record.massDirty = false;
    if (record.kind != BodyKind::Dynamic || record.rigidbody == nullptr) return;
    // Box2D spreads the mass by area; the game states the total.
    record.body->ResetMassData();
    b2MassData data;
    record.body->GetMassData(&data);
    const float mass = record.rigidbody->mass;
    if (data.mass > 0.0f && mass > 0.0f) {
        data.I *= mass / data.mass;
        data.mass = mass;
        record.body->SetMassData(&data);
    }
}

void RememberPose(BodyRecord& record) {
    const Transform& transform = record.object->transform();
    record.lastPosition = transform.position().xy();
    record.lastRotation = transform.rotationZ();
}

void DestroyBody(BodyRecord& record) {
    for (ColliderSlot& slot : record.colliders) {
        slot.fixtures.clear();
        slot.built = false;
        slot.collider->fixture = nullptr;
    }
    if (record.rigidbody != nullptr) record.rigidbody->body = nullptr;
    if (record.body != nullptr && State().world) State().world->DestroyBody(record.body);
    record.body = nullptr;
    record.kind = BodyKind::None;
}

void BuildBody(BodyRecord& record, BodyKind kind) {
    b2Vec2 velocity(0.0f, 0.0f);
    float angularVelocity = 0.0f;
    if (record.body != nullptr) {
        velocity = record.body->GetLinearVelocity();
        angularVelocity = record.body->GetAngularVelocity();
    } else if (record.rigidbody != nullptr) {
        velocity = ToB2(record.rigidbody->pendingVelocity);
        record.rigidbody->pendingVelocity = {};
    }
    DestroyBody(record);

    RememberPose(record);
    record.filterLayer = record.object->layer();
    b2BodyDef def;
    def.position = ToB2(record.lastPosition);
    def.angle = record.lastRotation * kRadiansPerDegree;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&record);
    switch (kind) {
        case BodyKind::Dynamic: def.type = b2_dynamicBody; break;
        case BodyKind::Kinematic: def.type = b2_kinematicBody; break;
        case BodyKind::ImplicitTrigger:
            // Dynamic so that it meets static colliders too; it never moves by itself.
            def.type = b2_dynamicBody;
            def.gravityScale = 0.0f;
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
    record.kind = kind;
    for (ColliderSlot& slot : record.colliders) BuildFixtures(record, slot);
    record.massDirty = true;
    ApplyMass(record);
    if (record.rigidbody != nullptr) {
        record.rigidbody->body = record.body;
        if (kind == BodyKind::Dynamic || kind == BodyKind::Kinematic) {
            record.body->SetLinearVelocity(velocity);
            if (!record.rigidbodyParams.fixedRotation) record.body->SetAngularVelocity(angularVelocity);
        }
    }
}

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
                if (contact->GetFixtureA() != fixture && contact->GetFixtureB() != fixture) continue;
                contact->ResetFriction();
                contact->ResetRestitution();
            }
        }
    }
}

void PushPose(BodyRecord& record) {
    const Transform& transform = record.object->transform();
    const Vec2 position = transform.position().xy();
    const float rotation = transform.rotationZ();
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

// Drops a record whose object is gone, or which no longer has anything to simulate.
void EraseRecord(BodyRecord& record) {
    PhysicsState& state = State();
    const bool objectAlive = static_cast<bool>(record.objectLife);
    if (objectAlive) {
        DestroyBody(record);
    } else if (record.body != nullptr && state.world) {
        // Its components are mid-destruction; only Box2D's side can be cleaned up.
        state.world->DestroyBody(record.body);
    }
    for (const ColliderSlot& slot : record.colliders) state.byComponent.erase(slot.collider);
    if (record.rigidbody != nullptr) state.byComponent.erase(record.rigidbody);
    state.byObject.erase(record.object);
    std::erase_if(state.records, [&record](const std::unique_ptr<BodyRecord>& owned) { return owned.get() == &record; });
}

// Brings one record's body in line with its components; false when the record went away.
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
            DestroyFixtures(record, slot);
            State().byComponent.erase(slot.collider);
            record.colliders.erase(record.colliders.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    const BodyKind kind = DesiredKind(record);
    if (kind == BodyKind::None) {
        EraseRecord(record);
        return false;
    }
    if (record.body == nullptr || kind != record.kind) {
        BuildBody(record, kind);
    } else {
        for (ColliderSlot& slot : record.colliders) {
            if (StillMatches(slot)) continue;
            DestroyFixtures(record, slot);
            BuildFixtures(record, slot);
        }
        if (record.object->layer() != record.filterLayer) {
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

BodyRecord& RecordFor(GameObject& object) {
    PhysicsState& state = State();
    if (auto found = state.byObject.find(&object); found != state.byObject.end()) return *found->second;
    auto record = std::make_unique<BodyRecord>();
    record->object = &object;
    record->objectLife = &object;
    BodyRecord& reference = *record;
    state.records.push_back(std::move(record));
    state.byObject.emplace(&object, &reference);
    return reference;
}

void MarkDirty(BodyRecord& record) {
    record.dirty = true;
    State().anyDirty = true;
}

void RegisterCollider(Collider2D& collider) {
    PhysicsState& state = State();
    if (state.byComponent.contains(&collider)) return;
    BodyRecord& record = RecordFor(collider.gameObject());
    ColliderSlot slot;
    slot.collider = &collider;
    slot.kind = KindOf(collider);
    const Vec3 scale = collider.transform().lossyScale();
    slot.scale = {scale.x, scale.y};
    record.colliders.push_back(std::move(slot));
    state.byComponent.emplace(&collider, &record);
    MarkDirty(record);
}

// `dying`: called from a destructor, when the object may be half torn down.
void UnregisterCollider(Collider2D& collider, bool dying) {
    PhysicsState& state = State();
    auto found = state.byComponent.find(&collider);
    if (found == state.byComponent.end()) return;
    BodyRecord& record = *found->second;
    state.byComponent.erase(found);
    auto slot = std::find_if(record.colliders.begin(), record.colliders.end(),
                             [&collider](const ColliderSlot& candidate) { return candidate.collider == &collider; });
    if (slot != record.colliders.end()) {
        DestroyFixtures(record, *slot);
        record.colliders.erase(slot);
    }
    collider.fixture = nullptr;
    if (record.colliders.empty() && record.rigidbody == nullptr) {
        if (dying) record.objectLife = nullptr;
        EraseRecord(record);
    } else {
        MarkDirty(record);
    }
}

void RegisterRigidbody(Rigidbody2D& rigidbody) {
    PhysicsState& state = State();
    if (state.byComponent.contains(&rigidbody)) return;
    BodyRecord& record = RecordFor(rigidbody.gameObject());
    if (record.rigidbody != nullptr) return;  // one body per object; a second Rigidbody2D is ignored
    record.rigidbody = &rigidbody;
    state.byComponent.emplace(&rigidbody, &record);
    MarkDirty(record);
}

void UnregisterRigidbody(Rigidbody2D& rigidbody, bool dying) {
    PhysicsState& state = State();
    auto found = state.byComponent.find(&rigidbody);
    if (found == state.byComponent.end()) return;
    BodyRecord& record = *found->second;
    state.byComponent.erase(found);
    record.rigidbody = nullptr;
    rigidbody.body = nullptr;
    if (record.colliders.empty()) {
        if (dying) record.objectLife = nullptr;
        EraseRecord(record);
    } else {
        MarkDirty(record);
    }
}

b2Body* BodyOf(const Rigidbody2D& rigidbody) { return static_cast<b2Body*>(rigidbody.body); }

template <typename Deliver>
void SendToComponents(GameObject& object, const Deliver& deliver) {
    // A callback may add components; the ones present now receive this contact.
    std::vector<Handle<Component>> receivers;
    receivers.reserve(object.components().size());
    for (const auto& component : object.components()) receivers.emplace_back(component.get());
    for (const Handle<Component>& receiver : receivers) {
        Component* component = receiver.get();
        if (component != nullptr && component->isActiveAndEnabled()) deliver(*component);
    }
}

}  // namespace

// ---- shared with the queries --------------------------------------------------

b2World* physics_internal::ExistingWorld() { return State().world.get(); }

void physics_internal::SyncDirty() {
    PhysicsState& state = State();
    if (!state.anyDirty) return;
    state.anyDirty = false;
    for (std::size_t index = 0; index < state.records.size();) {
        BodyRecord& record = *state.records[index];
        if (!record.dirty || SyncRecord(record, false)) ++index;
    }
}

// ---- components ---------------------------------------------------------------

Collider2D::~Collider2D() {
    if (!stateGone) UnregisterCollider(*this, true);
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject().GetComponent<Rigidbody2D>(); }

void Collider2D::OnEnable() {
    if (!stateGone) RegisterCollider(*this);
}

void Collider2D::OnDisable() {
    if (!stateGone) UnregisterCollider(*this, false);
}

Rigidbody2D::~Rigidbody2D() {
    if (!stateGone) UnregisterRigidbody(*this, true);
}

Vec2 Rigidbody2D::velocity() const {
    const b2Body* live = BodyOf(*this);
    return live != nullptr ? FromB2(live->GetLinearVelocity()) : pendingVelocity;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    b2Body* live = BodyOf(*this);
    if (live == nullptr) {
        pendingVelocity = velocity;
        return;
    }
    if (live->GetType() == b2_dynamicBody) live->SetAwake(true);
    live->SetLinearVelocity(ToB2(velocity));
}

void Rigidbody2D::Sleep() {
    if (b2Body* live = BodyOf(*this)) {
        live->SetAwake(false);
    } else {
        pendingVelocity = {};
    }
}

void Rigidbody2D::WakeUp() {
    if (b2Body* live = BodyOf(*this)) live->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() const {
    const b2Body* live = BodyOf(*this);
    return live != nullptr && live->GetType() != b2_staticBody && !live->IsAwake();
}

void Rigidbody2D::OnEnable() {
    if (!stateGone) RegisterRigidbody(*this);
}

void Rigidbody2D::OnDisable() {
    if (!stateGone) UnregisterRigidbody(*this, false);
}

// ---- the world ----------------------------------------------------------------

void Physics2D::Step(float seconds) {
    PhysicsState& state = State();
    b2World& world = World();
    state.begunThisStep.clear();

    for (std::size_t index = 0; index < state.records.size();) {
        BodyRecord& record = *state.records[index];
        if (!SyncRecord(record, true)) continue;
        RefreshMaterials(record);
        ++index;
    }
    state.anyDirty = false;

    float maxSpeed = 0.0f;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_staticBody || !body->IsAwake()) continue;
        maxSpeed = std::max(maxSpeed, body->GetLinearVelocity().Length());
    }
    const float travel = maxSpeed * std::max(seconds, 0.0f);
    int subSteps = 1;
    if (std::isfinite(travel)) {
        subSteps = std::clamp(static_cast<int>(std::ceil(travel / kMaxTravelPerSubStep)), 1, kMaxSubSteps);
    }
    const float subStep = seconds / static_cast<float>(subSteps);
    for (int step = 0; step < subSteps; ++step) world.Step(subStep, kVelocityIterations, kPositionIterations);

    for (const auto& owned : state.records) {
        BodyRecord& record = *owned;
        if (record.body == nullptr || record.rigidbody == nullptr || !record.body->IsAwake()) continue;
        const bool drives = record.kind == BodyKind::Dynamic ||
                            (record.kind == BodyKind::Kinematic &&
                             (record.body->GetLinearVelocity().LengthSquared() > 0.0f ||
                              record.body->GetAngularVelocity() != 0.0f));
        if (!drives) continue;
        Transform& transform = record.object->transform();
        const b2Vec2& position = record.body->GetPosition();
        transform.SetPosition({position.x, position.y, transform.position().z});
        const float rotation = record.body->GetAngle() / kRadiansPerDegree;
        if (std::abs(rotation - record.lastRotation) > 1e-4f) transform.SetRotationZ(rotation);
        RememberPose(record);
    }
}

void Physics2D::DispatchContacts() {
    PhysicsState& state = State();
    std::vector<ContactRecord> contacts;
    contacts.swap(state.contacts);
    for (const ContactRecord& contact : contacts) {
        const auto usable = [&contact]() {
            const Collider2D* a = contact.a.get();
            const Collider2D* b = contact.b.get();
            return a != nullptr && b != nullptr && a->enabled() && b->enabled() &&
                   a->gameObject().activeInHierarchy() && b->gameObject().activeInHierarchy();
        };
        if (!usable()) continue;
        Collider2D& a = *contact.a.get();
        Collider2D& b = *contact.b.get();
        if (contact.sensor) {
            SendToComponents(a.gameObject(), [&b](Component& component) { component.OnTriggerEnter2D(b); });
            if (!usable()) continue;
            SendToComponents(b.gameObject(), [&a](Component& component) { component.OnTriggerEnter2D(a); });
            continue;
        }
        const Collision2D forA{&b.gameObject(), &b, &a, contact.point, -contact.normal};
        SendToComponents(a.gameObject(), [&forA](Component& component) { component.OnCollisionEnter2D(forA); });
        if (!usable()) continue;
        const Collision2D forB{&a.gameObject(), &a, &b, contact.point, contact.normal};
        SendToComponents(b.gameObject(), [&forB](Component& component) { component.OnCollisionEnter2D(forB); });
    }
}

int Physics2D::BodyCount() {
    SyncDirty();
    const PhysicsState& state = State();
    return state.world ? state.world->GetBodyCount() : 0;
}

void Physics2D::Reset() {
    PhysicsState& state = State();
    for (const auto& record : state.records) {
        if (!record->objectLife) continue;
        for (ColliderSlot& slot : record->colliders) slot.collider->fixture = nullptr;
        if (record->rigidbody != nullptr) record->rigidbody->body = nullptr;
    }
    state.records.clear();
    state.byObject.clear();
    state.byComponent.clear();
    state.contacts.clear();
    state.begunThisStep.clear();
    state.anyDirty = false;
    state.world.reset();
    state.gravity = {};
    state.ResetMatrix();
}

void Physics2D::SetGravity(Vec2 gravity) {
    PhysicsState& state = State();
    state.gravity = gravity;
    if (state.world) state.world->SetGravity(ToB2(gravity));
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        log::Warn("IgnoreLayerCollision: layers go from 0 to 31");
        return;
    }
    PhysicsState& state = State();
    auto& rowA = state.matrix[static_cast<std::size_t>(layerA)];
    auto& rowB = state.matrix[static_cast<std::size_t>(layerB)];
    if (ignore) {
        rowA &= ~LayerBit(layerB);
        rowB &= ~LayerBit(layerA);
    } else {
        rowA |= LayerBit(layerB);
        rowB |= LayerBit(layerA);
    }
    if (!state.world) return;
    for (b2Body* body = state.world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            const int layer = fixture->GetFilterData().groupIndex;
            if (layer == layerA || layer == layerB) fixture->Refilter();
        }
    }
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return (State().matrix[static_cast<std::size_t>(layerA)] & LayerBit(layerB)) == 0;
}

}  // namespace engine
