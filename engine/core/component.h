// Base of every behaviour that lives on a game object. The engine calls the
// hooks in the frame order of the loop; fields that a scene editor would set
// are public members that the scene builders fill in.
#pragma once

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class Collider2D;
class GameObject;
class Transform;
struct Collision2D;

class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    /// After every Update, routine and tween of the frame: for what must follow them (a list laid out
    /// after a tween moved its content).
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    /// Whether the component itself is switched on (its object may still be inactive).
    bool enabled() const { return enabled_; }
    /// Switches the component; OnEnable/OnDisable run when its object is active.
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    /// Stops one routine of this component.
    void StopRoutine(RoutineId id);
    /// Stops every routine of this component at once.
    void StopAllRoutines();

    const LifeToken& Life() const { return life_; }

    // The engine's bookkeeping; not for game code.
    bool awoken = false;
    bool started = false;

protected:
    Component() = default;

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    LifeToken life_;
};

}  // namespace engine
