// Base of every behaviour that lives on a game object. The engine calls the
// hooks in the frame order of the loop; fields that a scene editor would set
// are public members that the scene builders fill in.
#pragma once

#include <cstdint>
#include <vector>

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

    // The engine's bookkeeping; not for game code. Set them through MarkAwoken
    // and MarkStarted, which keep the list of components waiting for Start.
    bool awoken = false;
    bool started = false;
    /// The first of this component's routines that have not finished (RoutineScheduler's chain).
    void* firstRoutine = nullptr;
    /// What drawing collects from it: set by the constructors of the drawing components of
    /// engine/gfx and never changed, so a frame finds them without a cast on every component
    /// (GameObject::drawingComponents).
    enum class DrawKind : std::uint8_t { None, Sprite, Text, Line, Canvas };
    DrawKind drawKind = DrawKind::None;
    /// Which per-frame hooks its class overrides (kUpdateHook, kFixedUpdateHook, kLateUpdateHook):
    /// set by GameObject::AddComponent, so the loop walks only the objects that have some.
    static constexpr std::uint8_t kUpdateHook = 1;
    static constexpr std::uint8_t kFixedUpdateHook = 2;
    static constexpr std::uint8_t kLateUpdateHook = 4;
    std::uint8_t hooks = 0;
    void MarkAwoken();
    void MarkStarted();
    /// Whether an awoken component whose Start has not run is active and enabled now;
    /// the loop looks for such components only then.
    static bool AnyReadyToStart();

protected:
    Component() = default;
    /// Runs whenever SetEnabled changes the switch, with or without OnEnable/OnDisable
    /// (those skip an inactive object and a scene being built).
    virtual void OnEnabledSet() {}

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    LifeToken life_;
    /// Awoken components whose Start has not run (usually none, or a few switched off again at once).
    static std::vector<Component*>& WaitingForStart();
};

}  // namespace engine
