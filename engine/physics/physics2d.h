// 2D physics over Box2D 2.4. The game sees bodies, colliders, layers and
// queries; Box2D stays behind this header.
//
// Rules of the wrapper:
// - An object with colliders and no Rigidbody2D gets a body that follows its
//   transform: a static body, or, when every collider of the object is a
//   trigger, a sensor body that meets static colliders too (so a moving blast
//   area finds the bricks it overlaps).
// - Dynamic bodies drive their transform after each step; a transform that
//   game code moved since is pushed back into the body (a teleport).
// - Colliders follow their object's world position, also when a parent moves,
//   from the next physics step on.
// - Box2D callbacks only record; contacts and trigger entries are dispatched
//   after the step to both objects, skipping any object that an earlier
//   callback of the same step deactivated.
// - World units are the game's units; gravity is zero unless set.
// - Fast movers (Rigidbody2D::SetFastMover: a dynamic body with one solid circle
//   and no gravity, that never meets another fast mover) do not go through
//   Box2D: a swept-circle integrator moves them against every other collider,
//   reflects them exactly and keeps their speed, and reports their collisions
//   and trigger entries through the same dispatch, in the order they happened.
//   Plain Box2D stays selectable for them (SetFastMoverPath). What decides a
//   fast mover's path (the body's type, fast-mover mark and gravity scale, the
//   circle's radius, offset, trigger mark and switch, the world's gravity) is
//   set through setters, which tell the wrapper; its step does not read them.
// - Drawing sees moving bodies between their poses of the last two steps, so
//   motion is even whatever the frame rate (DrawingPoses).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;
class Rigidbody2D;

/// Bounciness and friction shared by every collider that uses it; changes apply from the next step.
struct PhysicsMaterial2D {
    float bounciness = 0.0f;
    float friction = 0.4f;
};

enum class BodyType { Dynamic, Kinematic, Static };

/// Base of the four collider shapes. Enable/disable it with SetEnabled.
class Collider2D : public Component {
public:
    ~Collider2D() override;
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    std::shared_ptr<PhysicsMaterial2D> sharedMaterial;

    /// The body of this collider's object, if it has a Rigidbody2D.
    Rigidbody2D* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // The wrapper's bookkeeping.
    void* fixture = nullptr;

protected:
    Collider2D() = default;
    /// Tells the physics that a field a fast mover's path depends on changed.
    void ChangedShape();
    void OnEnabledSet() override;

private:
    bool isTrigger_ = false;
    Vec2 offset_{};
};

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

private:
    float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1.0f, 1.0f};
};

/// A convex polygon of 3 to 8 points in local units (the triangles of the board).
class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;
};

/// A chain of segments in local units (walls).
class EdgeCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;
};

class Rigidbody2D : public Component {
public:
    ~Rigidbody2D() override;
    BodyType bodyType() const { return bodyType_; }
    void SetBodyType(BodyType bodyType);
    /// Continuous collision against everything, for fast small bodies.
    bool bullet = false;
    /// A circle that never meets another fast mover (the balls of a volley): moved by
    /// the swept path instead of Box2D. Needs a dynamic body with exactly one solid
    /// CircleCollider2D and no gravity; otherwise the body stays with Box2D.
    bool fastMover() const { return fastMover_; }
    void SetFastMover(bool fastMover);
    bool fixedRotation = true;
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float gravityScale);
    float mass = 1.0f;

    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    /// Puts the body to sleep (Box2D clears its velocity).
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    // The wrapper's bookkeeping.
    void* body = nullptr;
    void* sweptBody = nullptr;
    Vec2 pendingVelocity{};

private:
    // Behind setters: a fast mover reads them only after one of these tells it they changed.
    BodyType bodyType_ = BodyType::Dynamic;
    bool fastMover_ = false;
    float gravityScale_ = 1.0f;
};

/// One contact that began during a step, as the object receiving it sees it.
struct Collision2D {
    GameObject* gameObject = nullptr;     ///< the other object
    Collider2D* collider = nullptr;       ///< the other collider
    Collider2D* otherCollider = nullptr;  ///< our own collider
    Vec2 point{};
    Vec2 normal{};  ///< points from the other collider toward ours
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{};
    Vec2 normal{};
    float distance = 0.0f;
    float fraction = 0.0f;
    explicit operator bool() const { return collider != nullptr; }
};

/// Layer mask with the bit of each given layer.
constexpr std::uint32_t LayerBit(int layer) { return 1u << static_cast<unsigned>(layer); }

/// Who moves fast movers: the swept path, or plain Box2D like every other body.
enum class FastMoverPath { Swept, Box2D };

class Physics2D {
public:
    /// Closest collider on a layer of `layerMask` along the ray, triggers included.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask);
    /// Every enabled collider on a layer of `layerMask` overlapping the box (angle in degrees).
    static std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angle, std::uint32_t layerMask);

    /// Whether colliders on layers a and b meet; all pairs meet by default.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static void SetGravity(Vec2 gravity);

    /// One physics step of `seconds`: pushes moved transforms, steps (in as many
    /// sub-steps as the fastest body needs to stay under Box2D's travel limit per
    /// step), writes dynamic bodies back to their transforms.
    static void Step(float seconds);
    /// Sends the contacts and trigger entries recorded during the last step.
    static void DispatchContacts();
    /// Number of bodies in the world, fast movers included (benchmarks, tests).
    static int BodyCount();

    /// Switches fast movers to another path from the next step on; they keep their
    /// place, velocity and sleep. Swept by default and after Reset.
    static void SetFastMoverPath(FastMoverPath path);
    static FastMoverPath fastMoverPath();

    /// How far past the last step the frame has come, as a fraction of a step
    /// (the loop's leftover time); drawing places moving bodies by it.
    static void SetDrawFraction(float fraction);

    /// While one lives, every body that moved in the last step and was not moved
    /// by game code since stands where drawing should show it: between its poses
    /// of the last two steps, by the draw fraction. Its children follow. The
    /// destructor puts them back exactly. No game code may run meanwhile.
    class DrawingPoses {
    public:
        DrawingPoses();
        ~DrawingPoses();
        DrawingPoses(const DrawingPoses&) = delete;
        DrawingPoses& operator=(const DrawingPoses&) = delete;
    };
    /// A fresh empty world with the default matrix (tests, a new run).
    static void Reset();
};

}  // namespace engine
