/*
 * Places objects in the world through their parent chain, keeps the awake, enable and start
 * bookkeeping of components, and spreads activity changes down the hierarchy. World poses are
 * worked out on request by climbing to the root, so a moved parent needs no update of its
 * children. Activity is the opposite: each object stores its combined flag, which RefreshActivity
 * must bring up to date after its switch or its parent changes. While a scene is being built the
 * flags change but the hooks stay silent; RunAwakeAndEnable runs them for components not yet
 * awoken.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace engine {

// ---- Transform ---------------------------------------------------------------

namespace {

constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

// Counterclockwise with y up: (1, 0) turned by 90 degrees becomes (0, 1). An angle of exactly 0
// skips the trigonometry.
Vec2 Rotated(Vec2 vector, float degrees) {
    if (degrees == 0.0f) return vector;
    const float radians = degrees * kDegreesToRadians;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {vector.x * cosine - vector.y * sine, vector.x * sine + vector.y * cosine};
}

// A local position in the world, for a parent standing at `parent`.
Vec3 PlacedUnder(const WorldPose& parent, Vec3 local) {
    // Scale comes before the turn, and Unplaced undoes the two in reverse. Under a parent at (10,
    // 0) with scale 2 and a turn of 90 degrees, local (1, 0) scales to (2, 0), turns to (0, 2) and
    // lands at (10, 2).
    const Vec2 offset = Rotated({local.x * parent.scale.x, local.y * parent.scale.y}, parent.rotationZ);
    return {parent.position.x + offset.x, parent.position.y + offset.y, parent.position.z + local.z};
}

// A world point in the space of a transform standing at `pose`: unturned, then unscaled.
Vec2 Unplaced(const WorldPose& pose, Vec2 world) {
    const Vec2 unrotated = Rotated(world - pose.position.xy(), -pose.rotationZ);
    // An axis scaled to 0 has squashed all its points together, so none can be recovered; 0 stands
    // in for the infinity or NaN a division would give.
    return {pose.scale.x != 0.0f ? unrotated.x / pose.scale.x : 0.0f,
            pose.scale.y != 0.0f ? unrotated.y / pose.scale.y : 0.0f};
}

}  // namespace

Vec2 Transform::TransformPoint(Vec2 local) const { return PlacedUnder(worldPose(), {local.x, local.y, 0.0f}).xy(); }

Vec2 Transform::InverseTransformPoint(Vec2 world) const { return Unplaced(worldPose(), world); }

WorldPose Transform::worldPose() const {
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) return {localPosition_, localEulerAngles_.z, localScale_};
    return PoseUnder(parent->transform().worldPose());
}

// Angles add and scales multiply axis by axis, so a pose never holds the shear that an unevenly
// scaled parent would give a turned child.
WorldPose Transform::PoseUnder(const WorldPose& parent) const {
    return {PlacedUnder(parent, localPosition_), localEulerAngles_.z + parent.rotationZ,
            {localScale_.x * parent.scale.x, localScale_.y * parent.scale.y, localScale_.z * parent.scale.z}};
}

// Needs the parent's pose alone, since an object's own turn and scale do not move its origin.
Vec3 Transform::position() const {
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) return localPosition_;
    return PlacedUnder(parent->transform().worldPose(), localPosition_);
}

void Transform::SetPosition(Vec3 position) {
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) {
        localPosition_ = position;
        return;
    }
    SetPositionUnder(parent->transform().worldPose(), position);
}

void Transform::SetPositionUnder(const WorldPose& parent, Vec3 position) {
    const Vec2 local = Unplaced(parent, position.xy());
    localPosition_ = {local.x, local.y, position.z - parent.position.z};
}

// Remembers the pose of the last parent asked about, so a run of siblings climbs the hierarchy
// once. The result points into this cache: a call for a child of another parent overwrites it, and
// a parent that moves in between is not noticed. A root gives nullptr.
const WorldPose* ParentPoses::Of(const GameObject& object) {
    const GameObject* parent = object.parent();
    if (parent == nullptr) return nullptr;
    if (parent != parent_) {
        parent_ = parent;
        pose_ = parent->transform().worldPose();
    }
    return &pose_;
}

float Transform::rotationZ() const {
    const GameObject* parent = owner_.parent();
    return localEulerAngles_.z + (parent != nullptr ? parent->transform().rotationZ() : 0.0f);
}

// Stores the difference to the parent's world angle: for 90 degrees under a parent at 30, the
// local angle becomes 60. Angles are not wrapped to one turn.
void Transform::SetRotationZ(float degrees) {
    const GameObject* parent = owner_.parent();
    localEulerAngles_.z = degrees - (parent != nullptr ? parent->transform().rotationZ() : 0.0f);
}

Vec3 Transform::lossyScale() const {
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) return localScale_;
    const Vec3 parentScale = parent->transform().lossyScale();
    return {localScale_.x * parentScale.x, localScale_.y * parentScale.y, localScale_.z * parentScale.z};
}

// ---- Component ---------------------------------------------------------------

namespace {

// Fills the gap with the last entry instead of shifting the rest, so the list keeps no order.
void ForgetWaiting(std::vector<Component*>& waiting, const Component* component) {
    const auto found = std::find(waiting.begin(), waiting.end(), component);
    if (found == waiting.end()) return;
    *found = waiting.back();
    waiting.pop_back();
}

}  // namespace

std::vector<Component*>& Component::WaitingForStart() {
    static std::vector<Component*> waiting;
    return waiting;
}

Component::~Component() {
    // Awoken but not started is exactly the state of being in the waiting list; left there, the
    // pointer would dangle and AnyReadyToStart would read it.
    if (awoken && !started) ForgetWaiting(WaitingForStart(), this);
    RoutineScheduler::StopAll(*this);
}

// A component is marked only once it is attached, and goes only with its object, so
// its object's count needs no change when it is destroyed.
void Component::MarkAwoken() {
    if (awoken) return;
    awoken = true;
    if (started) return;
    WaitingForStart().push_back(this);
    if (owner_ != nullptr) ++owner_->waitingForStart_;
}

void Component::MarkStarted() {
    if (started) return;
    started = true;
    // A component marked started before it was awoken never entered the list or the count, and
    // MarkAwoken will not add it afterwards, so the two calls balance in either order.
    if (!awoken) return;
    ForgetWaiting(WaitingForStart(), this);
    if (owner_ != nullptr) --owner_->waitingForStart_;
}

// Components that are switched off or on inactive objects stay in the list without counting as
// ready.
bool Component::AnyReadyToStart() {
    const std::vector<Component*>& waiting = WaitingForStart();
    return std::any_of(waiting.begin(), waiting.end(), [](const Component* component) {
        return component->isActiveAndEnabled();
    });
}

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ != nullptr && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the hooks run, so they already see the new value, and a hook that sets the
    // same value again returns at once.
    enabled_ = enabled;
    OnEnabledSet();
    // A component not yet awoken gets no hook here; its OnEnable follows its Awake if it is still
    // enabled then.
    if (owner_ == nullptr || !owner_->activeInHierarchy() || !awoken || SceneManager::IsBuilding()) return;
    if (enabled) {
        OnEnable();
    } else {
        OnDisable();
    }
}

RoutineId Component::StartRoutine(Routine routine) { return RoutineScheduler::Start(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { RoutineScheduler::Stop(id); }
void Component::StopAllRoutines() { RoutineScheduler::StopAll(*this); }

// ---- GameObject --------------------------------------------------------------

GameObject::GameObject(std::string name, Scene& scene) : name_(std::move(name)), transform_(*this), scene_(&scene) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    Scene& scene = parent != nullptr ? parent->scene() : SceneManager::ActiveScene();
    GameObject& object = scene.NewObject(std::move(name));
    // The local position is kept, so the new object is placed relative to its parent.
    if (parent != nullptr) object.SetParent(parent, false);
    return object;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& attached = *component;
    attached.owner_ = this;
    // Tells the scene only about hooks new to this object. With Update (1) present, a component
    // with Update and LateUpdate (5) leaves 5 & ~1 = 4 and is reported; another with Update alone
    // leaves 0.
    if ((attached.hooks & ~hooks_) != 0) {
        hooks_ |= attached.hooks;
        scene_->HooksChanged();
    }
    // The frame's hook walks and its drawing look only at these (a component's hooks and kind are
    // set when it is made, and a component goes only with its object).
    for (const std::uint8_t hook : {Component::kUpdateHook, Component::kFixedUpdateHook, Component::kLateUpdateHook}) {
        if ((attached.hooks & hook) != 0) hookedComponents_[HookSlot(hook)].push_back(&attached);
    }
    if (attached.drawKind != Component::DrawKind::None) drawingComponents_.push_back(&attached);
    components_.push_back(std::move(component));
    if (!activeInHierarchy_ || SceneManager::IsBuilding()) return;
    // Marked before Awake runs, so an Awake that switches the object off and on again does not get
    // itself called a second time.
    attached.MarkAwoken();
    attached.Awake();
    // Both conditions are read after Awake, which may have changed either.
    if (attached.enabled() && activeInHierarchy_) attached.OnEnable();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActivity(!SceneManager::IsBuilding());
}

void GameObject::RefreshActivity(bool runHooks) {
    const bool nowActive = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
    // Stops the walk where nothing changes: a child that is itself switched off stays inactive
    // when its parent comes on, and so does everything below it.
    if (nowActive == activeInHierarchy_) return;
    ChangeActivity(nowActive, runHooks);
}

void GameObject::ChangeActivity(bool nowActive, bool runHooks) {
    // Set before any hook, so hooks and the checks in the loop below read the new state.
    activeInHierarchy_ = nowActive;
    if (runHooks) {
        // Walks by index and reads the size each turn, because a hook may attach components and
        // make the vector reallocate.
        for (std::size_t index = 0; index < components_.size(); ++index) {
            Component& component = *components_[index];
            if (nowActive) {
                if (!activeInHierarchy_) break;  // a hook switched the object off again
                if (!component.awoken) {
                    component.MarkAwoken();
                    component.Awake();
                }
                if (component.enabled() && activeInHierarchy_) component.OnEnable();
            } else {
                if (activeInHierarchy_) break;  // a hook switched it back on
                if (component.awoken && component.enabled()) component.OnDisable();
                // Routines stop even on a disabled component, which gets no OnDisable here.
                RoutineScheduler::StopAll(component);
            }
        }
    }
    // Children follow; a hook above may already have changed our state again, and
    // may change the list of children: the ones there now follow. A handful of
    // children fit on the stack, so switching a piece on or off allocates nothing.
    constexpr std::size_t kOnStack = 16;
    if (children_.size() <= kOnStack) {
        std::array<GameObject*, kOnStack> children{};
        const std::size_t count = children_.size();
        std::copy(children_.begin(), children_.end(), children.begin());
        // Each child compares itself with the parent's flag as it is now, so if a hook reversed
        // the change and the nested call has already settled the children, this pass leaves them
        // alone.
        for (std::size_t index = 0; index < count; ++index) children[index]->RefreshActivity(runHooks);
        return;
    }
    const std::vector<GameObject*> children = children_;
    for (GameObject* child : children) child->RefreshActivity(runHooks);
}

void GameObject::RunAwakeAndEnable() {
    for (std::size_t index = 0; index < components_.size() && activeInHierarchy_; ++index) {
        Component& component = *components_[index];
        // Outside a build, a component attached by one of these hooks has already been awoken in
        // Attach, and is skipped here.
        if (component.awoken) continue;
        component.MarkAwoken();
        component.Awake();
        if (component.enabled() && activeInHierarchy_) component.OnEnable();
    }
}

// Leaves the activity flag as it was under the old parent, so the caller must refresh it. The
// other siblings keep their order.
void GameObject::DetachFromParent() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
    if (parent == parent_ || parent == this) return;
    // Must be read before detaching, while the old parent chain still defines it.
    const Vec3 worldPosition = transform_.position();
    DetachFromParent();
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        if (&parent_->scene() != scene_) {
            // A child lives in its parent's scene.
            scene_->MoveSubtreeTo(*this, parent_->scene());
        }
    }
    // Only the position is converted; local rotation and scale keep their numbers and now apply
    // relative to the new parent.
    if (keepWorldPosition) transform_.SetPosition(worldPosition);
    // Comes last, so hooks that run because of the move find the parent, scene and position
    // already final.
    RefreshActivity(!SceneManager::IsBuilding());
}

void GameObject::SetAsLastSibling() {
    // A root's order is its scene's creation order, which nothing reorders while frames walk it.
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.push_back(this);
}

// Looks one level down, at inactive children too; among equal names the earliest sibling wins.
GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* child : children_) {
        if (child->name() == name) return child;
    }
    return nullptr;
}

}  // namespace engine
