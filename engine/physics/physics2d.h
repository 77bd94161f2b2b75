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
    bool isTrigger = false;
    Vec2 offset{};
    std::shared_ptr<PhysicsMaterial2D> sharedMaterial;

    /// The body of this collider's object, if it has a Rigidbody2D.
    Rigidbody2D* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // The wrapper's bookkeeping.
    void* fixture = nullptr;

protected:
    Collider2D() = default;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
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
    BodyType bodyType = BodyType::Dynamic;
    /// Continuous collision against everything, for fast small bodies.
    bool bullet = false;
    bool fixedRotation = true;
    float gravityScale = 1.0f;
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
    Vec2 pendingVelocity{};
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
    /// Number of bodies in the world (benchmarks, tests).
    static int BodyCount();
    /// A fresh empty world with the default matrix (tests, a new run).
    static void Reset();
};

}  // namespace engine
