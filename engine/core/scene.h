// Scenes own their objects. Scenes are built by index from builder functions;
// loading replaces the active scene at the end of the frame, and objects marked
// with DontDestroyOnLoad live in the persistent scene meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;

class Scene {
public:
    explicit Scene(int buildIndex) : buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int buildIndex() const { return buildIndex_; }
    /// Objects in creation order (roots and children alike).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The engine's bookkeeping.
    GameObject& NewObject(std::string name);
    /// Moves an object and all its descendants into another scene.
    void MoveSubtreeTo(GameObject& root, Scene& target);
    /// Removes an object and its descendants for good (their hooks have run).
    void EraseSubtree(GameObject& root);
    void DestroyAll();
    /// The objects whose components override `hooks` (Component::kUpdateHook,
    /// kFixedUpdateHook or kLateUpdateHook), in creation order: the loop walks these, not every object.
    const std::vector<GameObject*>& ObjectsWithHooks(std::uint8_t hooks);
    /// An object gained a hook: the lists are made again on their next use.
    void HooksChanged() { hooksChanged_ = true; }

private:
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> withUpdate_;
    std::vector<GameObject*> withFixedUpdate_;
    std::vector<GameObject*> withLateUpdate_;
    bool hooksChanged_ = true;
};

/// Outcome of an asynchronous load; `isDone` becomes true once the new scene stands.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    /// Registers the function that builds scene `buildIndex` (in the active scene).
    static void Register(int buildIndex, Builder builder);
    /// Loads a scene at the end of this frame, replacing the active one.
    static void LoadScene(int buildIndex);
    /// Loads a scene at the end of this frame; the operation reports when it is done.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    /// Builds a scene at once (start-up, tests); objects get Awake/OnEnable after the build.
    static void LoadSceneNow(int buildIndex);

    static Scene& ActiveScene();
    static Scene& PersistentScene();
    /// True while a builder runs: hooks of the objects it creates wait until it returns.
    static bool IsBuilding();

    /// First active object with this name, or nullptr.
    static GameObject* Find(std::string_view name);
    /// First active object with this tag, or nullptr.
    static GameObject* FindWithTag(std::string_view tag);
    /// Every active object with this tag.
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    static std::size_t CountActiveWithTag(std::string_view tag);
    /// First component of type T on any object of the loaded scenes (active or not).
    template <typename T>
    static T* FindObjectOfType();

    /// Calls `visit` for every live object: persistent scene first, then the active one.
    static void ForEachObject(const std::function<void(GameObject&)>& visit);

    /// End of frame: deferred destruction, then a pending scene load.
    static void ProcessEndOfFrame();
    /// Destroys every object of every scene and forgets the builders (tests, a new run).
    static void Reset(bool keepBuilders = false);
};

}  // namespace engine

#include "engine/core/game_object.h"

namespace engine {

template <typename T>
T* SceneManager::FindObjectOfType() {
    T* found = nullptr;
    ForEachObject([&found](GameObject& object) {
        if (found == nullptr) found = object.GetComponent<T>();
    });
    return found;
}

}  // namespace engine
