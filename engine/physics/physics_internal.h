// Internal to engine/physics, shared by physics2d.cpp, physics_bodies.cpp and physics_queries.cpp.
// Not for game code: it names Box2D types, which stay behind physics2d.h.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/swept_path.h"

namespace engine::physics_internal {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;
constexpr int kLayerCount = 32;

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

enum class ShapeKind { Circle, Box, Polygon, Edge };

// What a body is, as far as Box2D cares; a change means a new body. A fast mover
// has no Box2D body: the swept path moves it.
enum class BodyKind { None, Dynamic, Kinematic, Static, ImplicitStatic, ImplicitTrigger, FastMover };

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
    std::vector<std::uint32_t> serials;  // one per fixture, never reused
};

struct BodyRecord {
    BodyKind kind = BodyKind::None;
    bool dirty = true;
    bool movedLastStep = false;
    bool massDirty = false;
    int filterLayer = 0;
    GameObject* object = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    // Bodies other than fast movers (a fast mover keeps these in its FastMover).
    Vec2 lastPosition{};
    // Where the body was when the last step began: drawing goes from there to lastPosition.
    Vec2 drawFrom{};
    float lastRotation = 0.0f;  // degrees, as the transform reported it
    // Kind FastMover only: its place in PhysicsState::movers, and the rest of it.
    std::size_t moverIndex = 0;
    SweptBody swept;
    Handle<GameObject> objectLife;
    std::vector<ColliderSlot> colliders;
    b2Body* body = nullptr;
    RigidbodyParams rigidbodyParams;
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
    ~PhysicsState();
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
    std::vector<ContactRecord> dispatching;  // the contacts being sent; kept to reuse its storage
    std::vector<std::pair<const Collider2D*, const Collider2D*>> begunThisStep;
    bool anyDirty = false;
    /// Goes up whenever a record is added or removed or changes its kind.
    std::uint64_t recordsVersion = 0;
    /// The records that are not fast movers, in the order of `records`, as of
    /// `othersVersion`: a step walks these alone while no record is dirty.
    std::vector<BodyRecord*> others;
    std::uint64_t othersVersion = ~std::uint64_t{0};

    FastMoverPath fastMoverPath = FastMoverPath::Swept;
    SweptPath swept;
    std::vector<SweptEvent> sweptEvents;
    std::vector<SweptEvent> sweptDispatching;
    std::vector<BodyRecord*> changedFastMovers;
    /// Goes up whenever a collider that a fast mover could meet is built, moved or removed.
    std::uint64_t geometryVersion = 0;
    std::uint32_t nextFixtureSerial = 0;
    /// The state of every fast mover, in the order they became one; entries whose
    /// record is null were taken out since the last CompactMovers.
    std::vector<FastMover> movers;
    bool moversToCompact = false;
    /// Records of kind FastMover.
    int fastMoverCount = 0;
    /// Bodies that move by themselves (dynamic and kinematic, fast movers aside), as of the last step.
    int movingBodyCount = 0;
    /// How far drawing stands between the last two steps (0 the one before, 1 the last).
    float drawFraction = 1.0f;
    /// Transforms that DrawingPoses moved, with the local position to put back.
    std::vector<std::pair<Transform*, Vec3>> drawnPoses;
};

// ---- defined in physics2d.cpp -------------------------------------------------

/// The one physics state, made on first use.
PhysicsState& State();

/// The world, made on first use with the listener, the filter and the gravity.
b2World& World();

/// The world if one exists (none until a body is built); a query must not create one.
b2World* ExistingWorld();

/// Builds what enable/disable hooks changed, so queries see it before the next step.
void SyncDirty();

// ---- defined in physics_bodies.cpp --------------------------------------------

/// The friction and bounciness a collider's fixtures get (Box2D's defaults without a material).
void MaterialOf(const Collider2D& collider, float& friction, float& restitution);

/// Which of the four shapes the collider is.
ShapeKind KindOf(const Collider2D& collider);

/// Destroys the fixtures built for one collider of the record.
void DestroyFixtures(BodyRecord& record, ColliderSlot& slot);

/// Notes the transform's pose as the one the body was last given.
void RememberPose(BodyRecord& record);

/// Hands changed materials to the fixtures and the contacts they are in.
void RefreshMaterials(BodyRecord& record);

/// Drops a record whose object is gone, or which no longer has anything to simulate.
void EraseRecord(BodyRecord& record);

/// Brings one record's body in line with its components; false when the record went away.
bool SyncRecord(BodyRecord& record, bool everyStep);

/// The per-step part of SyncRecord for a built fast mover whose kind still fits:
/// a changed circle, its layer, and a transform moved by game code (a teleport).
void SyncFastMover(BodyRecord& record, ParentPoses& poses);

/// Whether a built fast mover may go on along the swept path (its per-step check).
/// Its components' fields are not read here: their setters mark its record dirty,
/// and a dirty record is brought in line before the step. Only the object's
/// activity is read, as a scene being built switches objects without hooks.
bool FastMoverUnchanged(const FastMover& mover);

/// A record's entry in the dense array; the record must be of kind FastMover.
inline FastMover& MoverOf(PhysicsState& state, const BodyRecord& record) { return state.movers[record.moverIndex]; }

/// Gives a record that becomes a fast mover its entry, at the end of the array.
FastMover& AddMover(PhysicsState& state, BodyRecord& record);

/// Takes a fast mover's entry out; the gap closes at the next CompactMovers.
void RemoveMover(PhysicsState& state, BodyRecord& record);

/// Closes the gaps RemoveMover left, keeping the order, and tells each record where its entry went.
void CompactMovers(PhysicsState& state);

}  // namespace engine::physics_internal
