// A named thing in a scene: a tag, a physics layer, an active flag, a place in
// the hierarchy, a transform and an ordered list of components. Activity is
// hierarchical: an object is active in the hierarchy only if it and every
// ancestor are active. Objects are owned by their scene.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class GameObject {
public:
    /// Creates an object in the active scene (or under `parent`, in the parent's scene).
    static GameObject& Create(std::string name, GameObject* parent = nullptr);

    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    /// Physics layer 0..31.
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object; components of objects that change their hierarchy
    /// activity get OnEnable/OnDisable, and deactivation stops their routines.
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    /// Re-parents the object; with `keepWorldPosition` its world position stays.
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    /// Direct child by name, or nullptr.
    GameObject* FindChild(std::string_view name) const;
    /// Moves the object to the end of its parent's children, so it draws (and takes the pointer) over its siblings.
    void SetAsLastSibling();

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// Attaches a component; on a live active object its Awake and OnEnable run at once.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        // A class that does not override a hook names Component's own one.
        using Hook = void (Component::*)();
        if constexpr (!std::is_same_v<decltype(&T::Update), Hook>) component->hooks |= Component::kUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>) component->hooks |= Component::kFixedUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>) component->hooks |= Component::kLateUpdateHook;
        T& reference = *component;
        Attach(std::move(component));
        return reference;
    }
    /// First component of type T (or derived from it), or nullptr.
    template <typename T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (auto* match = dynamic_cast<T*>(component.get())) return match;
        }
        return nullptr;
    }
    /// First component of type T on this object or any descendant (active or not).
    template <typename T>
    T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) return own;
        for (GameObject* child : children_) {
            if (T* found = child->GetComponentInChildren<T>()) return found;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Its components that draw or hold a canvas (Component::drawKind), in the order of components().
    const std::vector<Component*>& drawingComponents() const { return drawingComponents_; }
    /// Its components whose class overrides `hook` (one of Component::kUpdateHook, kFixedUpdateHook or
    /// kLateUpdateHook), in the order of components(): the frame calls these and looks at no other.
    const std::vector<Component*>& componentsWithHook(std::uint8_t hook) const {
        return hookedComponents_[HookSlot(hook)];
    }

    Scene& scene() const { return *scene_; }
    /// The per-frame hooks its components override, together (Component::hooks).
    std::uint8_t hooks() const { return hooks_; }
    /// How many of its components are awoken and wait for their Start (Component::MarkAwoken, MarkStarted).
    std::uint32_t componentsWaitingForStart() const { return waitingForStart_; }
    bool destroyPending() const { return destroyPending_; }
    const LifeToken& Life() const { return life_; }

    // The engine's bookkeeping; not for game code.
    void RunAwakeAndEnable();
    void RefreshActivity(bool runHooks);
    void MarkDestroyPending() { destroyPending_ = true; }
    void SetScene(Scene& scene) { scene_ = &scene; }
    void DetachFromParent();

private:
    friend class Component;
    friend class Scene;
    GameObject(std::string name, Scene& scene);
    void Attach(std::unique_ptr<Component> component);
    void ChangeActivity(bool nowActive, bool runHooks);
    static constexpr std::size_t HookSlot(std::uint8_t hook) {
        return hook == Component::kUpdateHook ? 0 : hook == Component::kFixedUpdateHook ? 1 : 2;
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    std::uint8_t hooks_ = 0;
    std::uint32_t waitingForStart_ = 0;
    /// componentsWithHook, by HookSlot; next to the activity flag that the frame reads with them.
    std::array<std::vector<Component*>, 3> hookedComponents_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Component*> drawingComponents_;
    Scene* scene_ = nullptr;
    LifeToken life_;
};

/// Destroys an object and its children at the end of the frame.
void Destroy(GameObject& object);
/// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject& object);

}  // namespace engine
