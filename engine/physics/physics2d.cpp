/*
 * Ties colliders and rigidbodies to the bodies that move them, either in a Box2D world or in the
 * swept path's list of fast movers. Components register when enabled, which only marks their
 * object's record dirty; the next sync, in Step or in a call that needs current bodies, brings
 * body and fixtures in line. Step syncs, moves the fast movers, sub-steps Box2D and writes the new
 * poses to the transforms. Contacts are queued on the way, and game code hears of them in
 * DispatchContacts. DrawingPoses shifts transforms between two steps for as long as it lives. All
 * of this shares the single PhysicsState that State() returns.
 */
#include "engine/physics/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

using physics_internal::BodyKind;
using physics_internal::BodyRecord;
using physics_internal::ColliderOf;
using physics_internal::ColliderSlot;
using physics_internal::ContactRecord;
using physics_internal::DestroyFixtures;
using physics_internal::EraseRecord;
using physics_internal::FromB2;
using physics_internal::KindOf;
using physics_internal::FastMover;
using physics_internal::SweptEvent;
using physics_internal::kLayerCount;
using physics_internal::kRadiansPerDegree;
using physics_internal::PhysicsState;
using physics_internal::RefreshMaterials;
using physics_internal::RememberPose;
using physics_internal::State;
using physics_internal::SyncDirty;
using physics_internal::SyncRecord;
using physics_internal::ToB2;
using physics_internal::World;

// Box2D clamps travel per step at b2_maxTranslation (2 units); stay well below it.
constexpr float kMaxTravelPerSubStep = 1.5f;
// A ball going mad must not freeze the frame in sub-steps.
constexpr int kMaxSubSteps = 256;
// Solver passes for each sub-step, not for the whole step: a step split in four runs four times as
// many.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// Set once the world state is gone at exit; components destroyed later must not touch it.
constinit bool stateGone = false;

// Guards the indexing of the layer matrix; check a layer here before using it as a row or a bit.
bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

}  // namespace

namespace physics_internal {

// The body of a destructor runs before the members are destroyed, so the world goes while the
// recorder and the filter it points to still exist.
PhysicsState::~PhysicsState() {
    world.reset();
    stateGone = true;
}

// Built at the first call, so the order of static initialisation does not matter. Code that may
// run during exit must test stateGone before calling this.
PhysicsState& State() {
    static PhysicsState state;
    return state;
}

// Creates the world on first use, with whatever gravity was set before it existed. Box2D keeps
// plain pointers to the listener and the filter, so both live in the state beside the world.
// Callers that must not create a world use ExistingWorld.
b2World& World() {
    PhysicsState& state = State();
    if (!state.world) {
        state.world = std::make_unique<b2World>(ToB2(state.gravity));
        state.world->SetContactListener(&state.recorder);
        state.world->SetContactFilter(&state.filter);
    }
    return *state.world;
}

// Box2D calls this in the middle of its step, while the world is locked against changes, so
// contacts are only recorded here; DispatchContacts runs the game's callbacks later.
void ContactRecorder::BeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr || a == b) return;
    PhysicsState& state = State();
    using Pair = std::pair<const Collider2D*, const Collider2D*>;
    // Ordered by address, so that (a, b) and (b, a) give the same key. std::less is used because a
    // plain < between unrelated pointers has no guaranteed order.
    const Pair key = std::less<const Collider2D*>()(a, b) ? Pair(a, b) : Pair(b, a);
    // Box2D reports pairs of fixtures, and a step may hold many sub-steps. The list is cleared
    // once per step, so two colliders that touch with several fixtures, or part and touch again in
    // a later sub-step, are recorded once.
    if (std::find(state.begunThisStep.begin(), state.begunThisStep.end(), key) != state.begunThisStep.end()) return;
    state.begunThisStep.push_back(key);

    ContactRecord record{a, b, {}, {}, contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()};
    // Box2D computes no manifold for sensors, so a trigger's record keeps a zero point and normal.
    if (!record.sensor) {
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        const int count = contact->GetManifold()->pointCount;
        b2Vec2 point(0.0f, 0.0f);
        // The recorded point is the mean of the contact points: (1, 0) and (3, 0) give (2, 0).
        for (int index = 0; index < count; ++index) point += manifold.points[index];
        if (count > 0) {
            point *= 1.0f / static_cast<float>(count);
        } else {
            point = 0.5f * (contact->GetFixtureA()->GetBody()->GetPosition() +
                            contact->GetFixtureB()->GetBody()->GetPosition());
        }
        record.point = FromB2(point);
        // Box2D's normal points from fixture A to fixture B, and the record keeps a and b in that
        // order. DispatchContacts relies on this when it picks the sign for each side.
        record.normal = FromB2(manifold.normal);
    }
    state.contacts.push_back(std::move(record));
}

// The fixture's groupIndex carries its layer here, not a Box2D collision group. This filter
// replaces Box2D's default one, so category and mask bits have no say. A fixture whose layer is
// out of range collides with everything. Reading row A alone is enough because
// IgnoreLayerCollision writes both rows.
bool LayerFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const int layerA = fixtureA->GetFilterData().groupIndex;
    const int layerB = fixtureB->GetFilterData().groupIndex;
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return true;
    return (State().matrix[static_cast<std::size_t>(layerA)] & LayerBit(layerB)) != 0;
}

}  // namespace physics_internal

namespace {

// Finds the object's record or adds an empty one. Records are held by unique_ptr, so the plain
// pointers in byObject and byComponent stay valid when the vector grows. The raised recordsVersion
// tells Step that its list of other records is out of date.
BodyRecord& RecordFor(GameObject& object) {
    PhysicsState& state = State();
    if (auto found = state.byObject.find(&object); found != state.byObject.end()) return *found->second;
    auto record = std::make_unique<BodyRecord>();
    record->object = &object;
    // `object` is a plain pointer that says nothing about whether the object still exists; test
    // objectLife before following it.
    record->objectLife = &object;
    BodyRecord& reference = *record;
    state.records.push_back(std::move(record));
    ++state.recordsVersion;
    state.byObject.emplace(&object, &reference);
    return reference;
}

// Both flags are needed: the record's own says what to sync, and anyDirty lets SyncDirty and Step
// skip the search when nothing changed.
void MarkDirty(BodyRecord& record) {
    record.dirty = true;
    State().anyDirty = true;
}

// Game code changed a field that decides which body a record wants, or a fast mover's circle.
// A fast mover's step does not read those fields: its record is brought in line before the next step.
void MarkChanged(const Component& component) {
    if (stateGone) return;
    PhysicsState& state = State();
    // A component that is not registered needs no mark, since registering it marks its record
    // anyway.
    const auto found = state.byComponent.find(&component);
    if (found != state.byComponent.end()) MarkDirty(*found->second);
}

// Adds a slot to the object's record and leaves the fixtures to the sync. A second call for the
// same collider does nothing, so slots stay unique.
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
    // Taken before the erase below, which invalidates `found`.
    BodyRecord& record = *found->second;
    state.byComponent.erase(found);
    auto slot = std::find_if(record.colliders.begin(), record.colliders.end(),
                             [&collider](const ColliderSlot& candidate) { return candidate.collider == &collider; });
    if (slot != record.colliders.end()) {
        // The fixtures go before the slot that knows them is erased.
        DestroyFixtures(record, *slot);
        record.colliders.erase(slot);
    }
    collider.fixture = nullptr;
    // A record lives as long as it has a collider or a rigidbody. When the last one leaves, the
    // record is erased and the reference must not be used again; otherwise the next sync works out
    // what body the rest still want.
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

// A second Rigidbody2D on an object was never entered in byComponent, so it is not found here and
// the first one keeps its body. If colliders remain, the record stays and is synced again without
// a rigidbody.
void UnregisterRigidbody(Rigidbody2D& rigidbody, bool dying) {
    PhysicsState& state = State();
    auto found = state.byComponent.find(&rigidbody);
    if (found == state.byComponent.end()) return;
    BodyRecord& record = *found->second;
    state.byComponent.erase(found);
    record.rigidbody = nullptr;
    // With both pointers null, the component's velocity calls fall back to pendingVelocity instead
    // of reaching a body that is no longer its own.
    rigidbody.body = nullptr;
    rigidbody.sweptBody = nullptr;
    if (record.colliders.empty()) {
        if (dying) record.objectLife = nullptr;
        EraseRecord(record);
    } else {
        MarkDirty(record);
    }
}

b2Body* BodyOf(const Rigidbody2D& rigidbody) { return static_cast<b2Body*>(rigidbody.body); }
// The fast mover's entry of a body on the swept path, or null.
FastMover* MoverOf(const Rigidbody2D& rigidbody) {
    // sweptBody points to the record, not to the entry among the movers; the entry is looked up on
    // each call, so no pointer to it is stored in the component.
    const auto* record = static_cast<const BodyRecord*>(rigidbody.sweptBody);
    return record != nullptr ? &physics_internal::MoverOf(State(), *record) : nullptr;
}

template <typename Deliver>
void SendToComponents(GameObject& object, const Deliver& deliver) {
    // A callback may add components; the ones present now receive this contact.
    // Objects have a handful of components: those fit on the stack, so a contact costs no allocation.
    constexpr std::size_t kOnStack = 16;
    const auto& components = object.components();
    const std::size_t count = components.size();
    // Looked up again before each delivery: an earlier callback may have destroyed, disabled or
    // deactivated a later receiver, which is then passed over.
    const auto send = [&deliver](const Handle<Component>& receiver) {
        Component* component = receiver.get();
        if (component != nullptr && component->isActiveAndEnabled()) deliver(*component);
    };
    // All handles are copied before the first callback, because a callback that adds a component
    // may reallocate the object's list. Up to 16 components use the array; 17 or more take the
    // vector below.
    if (count <= kOnStack) {
        std::array<Handle<Component>, kOnStack> receivers;
        for (std::size_t index = 0; index < count; ++index) receivers[index] = components[index].get();
        for (std::size_t index = 0; index < count; ++index) send(receivers[index]);
        return;
    }
    std::vector<Handle<Component>> receivers;
    receivers.reserve(count);
    for (const auto& component : components) receivers.emplace_back(component.get());
    for (const Handle<Component>& receiver : receivers) send(receiver);
}

}  // namespace

// ---- shared with the queries --------------------------------------------------

b2World* physics_internal::ExistingWorld() { return State().world.get(); }

// Brings every dirty record in line without stepping. The flag is cleared before the walk, so a
// mark set during it survives for the next sync.
void physics_internal::SyncDirty() {
    PhysicsState& state = State();
    if (!state.anyDirty) return;
    state.anyDirty = false;
    for (std::size_t index = 0; index < state.records.size();) {
        BodyRecord& record = *state.records[index];
        // SyncRecord returns false when it erased the record. Another one then stands at this
        // index, so the index must not advance.
        if (!record.dirty || SyncRecord(record, false)) ++index;
    }
}

// ---- components ---------------------------------------------------------------

Collider2D::~Collider2D() {
    // Does nothing more if OnDisable already unregistered the collider, since it is no longer
    // found. It matters when OnDisable was skipped.
    if (!stateGone) UnregisterCollider(*this, true);
}

Rigidbody2D* Collider2D::attachedRigidbody() const { return gameObject().GetComponent<Rigidbody2D>(); }

void Collider2D::OnEnable() {
    if (!stateGone) RegisterCollider(*this);
}

void Collider2D::OnDisable() {
    if (!stateGone) UnregisterCollider(*this, false);
}

// Marks the record instead of touching the fixtures, so several setters called between two steps
// lead to one sync.
void Collider2D::ChangedShape() { MarkChanged(*this); }

// Also when OnDisable is skipped (a scene being built).
void Collider2D::OnEnabledSet() { MarkChanged(*this); }

void Collider2D::SetIsTrigger(bool isTrigger) {
    // Setting the same value again must not mark the record: a single dirty record makes the next
    // step walk all of them.
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    ChangedShape();
}

void Collider2D::SetOffset(Vec2 offset) {
    if (offset_.x == offset.x && offset_.y == offset.y) return;
    offset_ = offset;
    ChangedShape();
}

void CircleCollider2D::SetRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    ChangedShape();
}

void Rigidbody2D::SetBodyType(BodyType bodyType) {
    if (bodyType_ == bodyType) return;
    bodyType_ = bodyType;
    MarkChanged(*this);
}

// Takes effect at the next sync. Until then the body stays on its present path, and velocity calls
// still reach it there.
void Rigidbody2D::SetFastMover(bool fastMover) {
    if (fastMover_ == fastMover) return;
    fastMover_ = fastMover;
    MarkChanged(*this);
}

void Rigidbody2D::SetGravityScale(float gravityScale) {
    if (gravityScale_ == gravityScale) return;
    gravityScale_ = gravityScale;
    MarkChanged(*this);
}

Rigidbody2D::~Rigidbody2D() {
    if (!stateGone) UnregisterRigidbody(*this, true);
}

// The velocity lives in one of three places, tried in this order here and in SetVelocity: the fast
// mover's entry, the Box2D body, or pendingVelocity while there is no body.
Vec2 Rigidbody2D::velocity() const {
    if (const FastMover* mover = MoverOf(*this)) return mover->velocity;
    const b2Body* live = BodyOf(*this);
    return live != nullptr ? FromB2(live->GetLinearVelocity()) : pendingVelocity;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    if (FastMover* mover = MoverOf(*this)) {
        mover->SetVelocity(velocity);
        mover->awake = true;
        return;
    }
    b2Body* live = BodyOf(*this);
    if (live == nullptr) {
        pendingVelocity = velocity;
        return;
    }
    // Box2D wakes a body by itself only for a velocity other than zero. Waking it here makes a
    // zero velocity behave as it does for a fast mover, which is woken above in either case.
    if (live->GetType() == b2_dynamicBody) live->SetAwake(true);
    live->SetLinearVelocity(ToB2(velocity));
}

void Rigidbody2D::Sleep() {
    if (FastMover* mover = MoverOf(*this)) {
        // As Box2D does: a body put to sleep loses its velocity.
        mover->awake = false;
        mover->SetVelocity({});
    } else if (b2Body* live = BodyOf(*this)) {
        live->SetAwake(false);
    } else {
        // With no body to put to sleep, only the loss of velocity is carried over.
        pendingVelocity = {};
    }
}

void Rigidbody2D::WakeUp() {
    if (FastMover* mover = MoverOf(*this)) {
        mover->awake = true;
    } else if (b2Body* live = BodyOf(*this)) {
        live->SetAwake(true);
    }
}

// Static bodies and rigidbodies without a body count as not sleeping.
bool Rigidbody2D::IsSleeping() const {
    if (const FastMover* mover = MoverOf(*this)) return !mover->awake;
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
    // The order of the phases matters: records are synced first, so both paths move current
    // bodies; fast movers go next, against bodies where the step begins; then Box2D moves its own,
    // and their poses are written back last.
    PhysicsState& state = State();
    b2World& world = World();
    // Cleared once here and not per sub-step. state.contacts is left alone, so contacts of several
    // steps add up until DispatchContacts runs.
    state.begunThisStep.clear();

    // Fast movers are most of the records in a volley; the swept path checks
    // them itself as it moves them, unless a hook of theirs made them dirty.
    // While none is dirty, the step walks the list of the other records alone
    // (the same records in the same order) rather than every record.
    int movingBodies = 0;
    // Fast movers are left out of this count; fastMoverCount keeps theirs.
    const auto countMoving = [&movingBodies](const BodyRecord& record) {
        if (record.kind == BodyKind::Dynamic || record.kind == BodyKind::Kinematic) ++movingBodies;
    };
    // The short list can be used only if no record is dirty and none was added since it was built;
    // otherwise every record is walked.
    if (state.anyDirty || state.othersVersion != state.recordsVersion) {
        for (std::size_t index = 0; index < state.records.size();) {
            BodyRecord& record = *state.records[index];
            if (record.kind != BodyKind::FastMover || record.dirty) {
                // False means the record was erased, and another one now stands at this index.
                if (!SyncRecord(record, true)) continue;
                RefreshMaterials(record);
            }
            countMoving(record);
            ++index;
        }
    } else {
        // A record that SyncRecord erases is its own; the others it leaves where they are.
        for (BodyRecord* record : state.others) {
            if (!SyncRecord(*record, true)) continue;
            RefreshMaterials(*record);
            countMoving(*record);
        }
    }
    const int fastMovers = state.fastMoverCount;
    state.anyDirty = false;
    state.movingBodyCount = movingBodies;

    // Before Box2D moves anything, so fast movers meet every body where the step begins.
    if (fastMovers > 0) {
        std::vector<BodyRecord*>& changed = state.changedFastMovers;
        changed.clear();
        state.swept.Step(state, std::max(seconds, 0.0f), changed);
        // Those that want another body get it now, and Box2D moves them if they became its.
        for (BodyRecord* record : changed) {
            if (SyncRecord(*record, true)) RefreshMaterials(*record);
        }
    }

    // One fast body sets the number of sub-steps for the whole world. Static and sleeping bodies
    // do not count.
    float maxSpeed = 0.0f;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_staticBody || !body->IsAwake()) continue;
        maxSpeed = std::max(maxSpeed, body->GetLinearVelocity().Length());
    }
    const float travel = maxSpeed * std::max(seconds, 0.0f);
    int subSteps = 1;
    // An infinite or NaN travel cannot be converted to int, so it leaves a single sub-step.
    // Otherwise, 120 units per second over 0.02 s is a travel of 2.4; 2.4 / 1.5 = 1.6 rounds up to
    // 2 sub-steps of 0.01 s each. The limit of 256 is reached at a travel of about 384 units.
    if (std::isfinite(travel)) {
        subSteps = std::clamp(static_cast<int>(std::ceil(travel / kMaxTravelPerSubStep)), 1, kMaxSubSteps);
    }
    const float subStep = seconds / static_cast<float>(subSteps);
    for (int step = 0; step < subSteps; ++step) world.Step(subStep, kVelocityIterations, kPositionIterations);

    // Rebuilt after the syncs above, in the order of state.records. The loop below uses it now,
    // and the next step's sync reuses it while the version still matches.
    if (state.othersVersion != state.recordsVersion) {
        state.others.clear();
        for (const auto& owned : state.records) {
            if (owned->kind != BodyKind::FastMover) state.others.push_back(owned.get());
        }
        state.othersVersion = state.recordsVersion;
    }
    for (BodyRecord* other : state.others) {
        BodyRecord& record = *other;
        // Reset for every body first, so DrawingPoses leaves alone those that did not move in this
        // step.
        record.movedLastStep = false;
        if (record.body == nullptr || record.rigidbody == nullptr || !record.body->IsAwake()) continue;
        // An awake dynamic body always writes its pose to the transform. A kinematic one does so
        // only while it has a velocity; at rest, its transform stays as the game set it.
        const bool drives = record.kind == BodyKind::Dynamic ||
                            (record.kind == BodyKind::Kinematic &&
                             (record.body->GetLinearVelocity().LengthSquared() > 0.0f ||
                              record.body->GetAngularVelocity() != 0.0f));
        if (!drives) continue;
        // Saved before RememberPose runs below, because DrawingPoses blends from drawFrom to
        // lastPosition.
        record.drawFrom = record.lastPosition;
        record.movedLastStep = true;
        Transform& transform = record.object->transform();
        const b2Vec2& position = record.body->GetPosition();
        // Box2D knows no z, so the transform keeps its own.
        transform.SetPosition({position.x, position.y, transform.position().z});
        const float rotation = record.body->GetAngle() / kRadiansPerDegree;
        // Box2D's angle is in radians and the transform's in degrees: pi / 2 becomes 90. Changes
        // up to 0.0001 degrees are not written.
        if (std::abs(rotation - record.lastRotation) > 1e-4f) transform.SetRotationZ(rotation);
        RememberPose(record);
    }
}

void Physics2D::DispatchContacts() {
    PhysicsState& state = State();
    // The recorded lists swap with the ones being sent, so steady play reuses both.
    std::vector<ContactRecord>& contacts = state.dispatching;
    // After the swap state.contacts is empty, so contacts recorded while callbacks run wait for
    // the next dispatch and do not disturb this loop.
    contacts.clear();
    contacts.swap(state.contacts);
    for (const ContactRecord& contact : contacts) {
        // Asked again before each side is told: the callbacks of earlier contacts, or of the first
        // side, may have destroyed, disabled or deactivated either collider.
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
        // Each side receives the normal that points towards itself. With b above a the recorded
        // normal is (0, 1): a is told (0, -1) and b is told (0, 1).
        const Collision2D forA{&b.gameObject(), &b, &a, contact.point, -contact.normal};
        SendToComponents(a.gameObject(), [&forA](Component& component) { component.OnCollisionEnter2D(forA); });
        if (!usable()) continue;
        const Collision2D forB{&a.gameObject(), &a, &b, contact.point, contact.normal};
        SendToComponents(b.gameObject(), [&forB](Component& component) { component.OnCollisionEnter2D(forB); });
    }
    contacts.clear();

    // Then the fast movers', in the order they happened. The other side hears first,
    // as Box2D puts a polygon or an edge first in its pair with a circle.
    std::vector<SweptEvent>& events = state.sweptDispatching;
    events.clear();
    events.swap(state.sweptEvents);
    // std::sort does not keep equal elements in place, so events at the same time need `order` to
    // come out in a fixed sequence.
    std::sort(events.begin(), events.end(), [](const SweptEvent& a, const SweptEvent& b) {
        return a.time < b.time || (a.time == b.time && a.order < b.order);
    });
    for (const SweptEvent& event : events) {
        const auto usable = [&event]() {
            const Collider2D* mover = event.mover.get();
            const Collider2D* other = event.other.get();
            return mover != nullptr && other != nullptr && mover->enabled() && other->enabled() &&
                   mover->gameObject().activeInHierarchy() && other->gameObject().activeInHierarchy();
        };
        if (!usable()) continue;
        Collider2D& mover = *event.mover.get();
        Collider2D& other = *event.other.get();
        if (event.trigger) {
            SendToComponents(other.gameObject(), [&mover](Component& component) { component.OnTriggerEnter2D(mover); });
            if (!usable()) continue;
            SendToComponents(mover.gameObject(), [&other](Component& component) { component.OnTriggerEnter2D(other); });
            continue;
        }
        // The mover gets the event's normal as it stands, and the other side gets it reversed.
        const Collision2D forOther{&mover.gameObject(), &mover, &other, event.point, -event.normal};
        SendToComponents(other.gameObject(), [&forOther](Component& component) { component.OnCollisionEnter2D(forOther); });
        if (!usable()) continue;
        const Collision2D forMover{&other.gameObject(), &other, &mover, event.point, event.normal};
        SendToComponents(mover.gameObject(), [&forMover](Component& component) { component.OnCollisionEnter2D(forMover); });
    }
    events.clear();
}

int Physics2D::BodyCount() {
    // Counts components enabled or removed since the last step too. Fast movers are added
    // separately, and a world not yet created counts as 0.
    SyncDirty();
    const PhysicsState& state = State();
    return (state.world ? state.world->GetBodyCount() : 0) + state.fastMoverCount;
}

void Physics2D::SetFastMoverPath(FastMoverPath path) {
    PhysicsState& state = State();
    if (state.fastMoverPath == path) return;
    state.fastMoverPath = path;
    // Every record looks again at which body it wants.
    for (const auto& record : state.records) record->dirty = true;
    state.anyDirty = true;
}

FastMoverPath Physics2D::fastMoverPath() { return State().fastMoverPath; }

// 0 draws bodies where the last step began and 1 where it ended; at 1 DrawingPoses moves nothing.
void Physics2D::SetDrawFraction(float fraction) { State().drawFraction = std::clamp(fraction, 0.0f, 1.0f); }

Physics2D::DrawingPoses::DrawingPoses() {
    // Moves transforms for drawing only; the destructor puts them back, so the object must be gone
    // before the next step. The saved positions sit in the shared state and are cleared here, so
    // only one DrawingPoses may live at a time.
    PhysicsState& state = State();
    state.drawnPoses.clear();
    const float fraction = state.drawFraction;
    if (fraction >= 1.0f) return;
    // A volley's balls share one parent, whose pose is found once. Placing a body with children may
    // move a later body's parent, so the pose is found again after it.
    ParentPoses parentPoses;
    const auto place = [&](GameObject& object, Vec2 from, Vec2 to) {
        Transform& transform = object.transform();
        const WorldPose* parent = parentPoses.Of(object);
        const Vec3 now = parent != nullptr ? transform.PoseUnder(*parent).position : transform.localPosition();
        // Game code placed it since the step: it stands where the game put it.
        if (now.x != to.x || now.y != to.y) return;
        // The local position is saved, not the world one, so putting it back does not depend on
        // where the parent stands at that moment.
        state.drawnPoses.emplace_back(&transform, transform.localPosition());
        // From x = 2 to x = 4 at a fraction of 0.25, the body is drawn at 2.5.
        const Vec2 drawn = from + (to - from) * fraction;
        if (parent != nullptr) {
            transform.SetPositionUnder(*parent, {drawn.x, drawn.y, now.z});
        } else {
            transform.SetPosition({drawn.x, drawn.y, now.z});
        }
        if (!object.children().empty()) parentPoses.Forget();
    };
    for (const auto& owned : state.records) {
        const BodyRecord& record = *owned;
        // Fast movers keep their poses in their own entries and are placed by the second loop.
        if (record.kind == BodyKind::FastMover || !record.movedLastStep || !record.objectLife) continue;
        place(*record.object, record.drawFrom, record.lastPosition);
    }
    for (const FastMover& mover : state.movers) {
        if (mover.record == nullptr || !mover.movedLastStep || !mover.record->objectLife) continue;
        place(*mover.object, mover.drawFrom, mover.lastPosition);
    }
}

Physics2D::DrawingPoses::~DrawingPoses() {
    PhysicsState& state = State();
    // Undone in reverse, so if a transform was saved twice, its earliest position is the one that
    // stays.
    for (auto placed = state.drawnPoses.rbegin(); placed != state.drawnPoses.rend(); ++placed) {
        placed->first->SetLocalPosition(placed->second);
    }
    state.drawnPoses.clear();
}

void Physics2D::Reset() {
    // Components may outlive the reset, so their pointers into the old world are cut first, while
    // the records still lead to them. With byComponent emptied, their setters mark nothing until
    // they register again.
    PhysicsState& state = State();
    for (const auto& record : state.records) {
        if (!record->objectLife) continue;
        for (ColliderSlot& slot : record->colliders) slot.collider->fixture = nullptr;
        if (record->rigidbody != nullptr) {
            record->rigidbody->body = nullptr;
            record->rigidbody->sweptBody = nullptr;
        }
    }
    state.records.clear();
    state.others.clear();
    // The versions here and below are raised, not set to zero, so a list or result kept from
    // before the reset cannot pass for current.
    ++state.recordsVersion;
    state.movers.clear();
    state.moversToCompact = false;
    state.byObject.clear();
    state.byComponent.clear();
    state.contacts.clear();
    state.begunThisStep.clear();
    state.anyDirty = false;
    // The next call of World() builds a fresh one, with the zero gravity set below unless the game
    // changes it first.
    state.world.reset();
    state.gravity = {};
    state.ResetMatrix();
    state.swept.Clear();
    state.sweptEvents.clear();
    state.drawnPoses.clear();
    state.fastMoverPath = FastMoverPath::Swept;
    state.fastMoverCount = 0;
    state.drawFraction = 1.0f;
    ++state.geometryVersion;
}

void Physics2D::SetGravity(Vec2 gravity) {
    PhysicsState& state = State();
    // Kept in the state even without a world; World() passes it on when it creates one.
    state.gravity = gravity;
    if (state.world) state.world->SetGravity(ToB2(gravity));
    // A pull takes fast movers off the swept path; the other bodies look again every step anyway.
    for (const auto& record : state.records) {
        if (record->kind == BodyKind::FastMover) MarkDirty(*record);
    }
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        log::Warn("IgnoreLayerCollision: layers go from 0 to 31");
        return;
    }
    PhysicsState& state = State();
    // Both rows change together to keep the matrix symmetric: ignoring layers 3 and 5 clears bit 5
    // in row 3 and bit 3 in row 5. ShouldCollide depends on this, as it reads one row.
    auto& rowA = state.matrix[static_cast<std::size_t>(layerA)];
    auto& rowB = state.matrix[static_cast<std::size_t>(layerB)];
    if (ignore) {
        rowA &= ~LayerBit(layerB);
        rowB &= ~LayerBit(layerA);
    } else {
        rowA |= LayerBit(layerB);
        rowB |= LayerBit(layerA);
    }
    ++state.geometryVersion;
    if (!state.world) return;
    for (b2Body* body = state.world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            const int layer = fixture->GetFilterData().groupIndex;
            // Box2D asks the filter when a pair forms. Without this, pairs that already exist
            // would keep the old answer.
            if (layer == layerA || layer == layerB) fixture->Refilter();
        }
    }
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    // Layers out of range are reported as not ignored, which agrees with ShouldCollide letting
    // them collide.
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return (State().matrix[static_cast<std::size_t>(layerA)] & LayerBit(layerB)) == 0;
}

}  // namespace engine
