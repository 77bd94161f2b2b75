/*
 * Keeps the scenes that own the game objects and carries out loads and destruction at the end of a
 * frame. LoadScene and Destroy only queue their work; ProcessEndOfFrame empties the destroy queue
 * first, then runs the queued loads through LoadSceneNow. One ManagerState holds the builders,
 * both scenes and the queues, and queued objects wait as handles because they may be gone before
 * their turn. NewObject records what a builder makes, so that LoadSceneNow can wake those objects
 * after the builder returns.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace engine {
namespace {

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (GameObject* child : root.children()) CollectSubtree(*child, out);
}

struct PendingLoad {
    int buildIndex = -1;
    std::shared_ptr<AsyncOperation> operation;
};

struct ManagerState {
    std::map<int, SceneManager::Builder> builders;
    std::unique_ptr<Scene> active = std::make_unique<Scene>(-1);
    std::unique_ptr<Scene> persistent = std::make_unique<Scene>(-2);
    std::vector<PendingLoad> pendingLoads;
    std::vector<Handle<GameObject>> pendingDestroy;
    /// Objects a builder made, wherever they live now (DontDestroyOnLoad may have moved them).
    std::vector<Handle<GameObject>> builtObjects;
    // A count, not a flag, so a load nested inside a builder leaves IsBuilding true until the
    // outer builder returns.
    int building = 0;
};

ManagerState& State() {
    static ManagerState state;
    return state;
}

// Runs the hooks of a subtree that is going away, then forgets it.
void DestroySubtreeNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // Two passes: the whole subtree is disabled and its routines stopped before the first
    // OnDestroy runs, so no OnDisable meets a component that has already had its OnDestroy.
    for (GameObject* object : subtree) {
        for (const auto& component : object->components()) {
            if (object->activeInHierarchy() && component->awoken && component->enabled()) component->OnDisable();
            RoutineScheduler::StopAll(*component);
        }
    }
    for (GameObject* object : subtree) {
        for (const auto& component : object->components()) {
            if (component->awoken) component->OnDestroy();
        }
    }
    // The parent may live on, so the root leaves it before EraseSubtree frees the objects.
    root.DetachFromParent();
    root.scene().EraseSubtree(root);
}

}  // namespace

// ---- Scene -------------------------------------------------------------------

Scene::~Scene() = default;

GameObject& Scene::NewObject(std::string name) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name), *this)));
    if (State().building > 0) State().builtObjects.emplace_back(objects_.back().get());
    return *objects_.back();
}

// Pass exactly one flag: a value other than the late or fixed one gets the update list. A rebuild
// refills the same vectors, so a caller's reference survives but its contents may change during a
// walk.
const std::vector<GameObject*>& Scene::ObjectsWithHooks(std::uint8_t hooks) {
    if (hooksChanged_) {
        hooksChanged_ = false;
        withUpdate_.clear();
        withFixedUpdate_.clear();
        withLateUpdate_.clear();
        for (const auto& object : objects_) {
            if ((object->hooks() & Component::kUpdateHook) != 0) withUpdate_.push_back(object.get());
            if ((object->hooks() & Component::kFixedUpdateHook) != 0) withFixedUpdate_.push_back(object.get());
            if ((object->hooks() & Component::kLateUpdateHook) != 0) withLateUpdate_.push_back(object.get());
        }
    }
    if (hooks == Component::kLateUpdateHook) return withLateUpdate_;
    return hooks == Component::kFixedUpdateHook ? withFixedUpdate_ : withUpdate_;
}

void Scene::MoveSubtreeTo(GameObject& root, Scene& target) {
    // Within one scene, push_back could reallocate the vector that `found` points into, leaving
    // the iterator dangling before the erase.
    if (&target == this) return;
    hooksChanged_ = true;
    target.hooksChanged_ = true;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* object : subtree) {
        auto found = std::find_if(objects_.begin(), objects_.end(),
                                  [object](const std::unique_ptr<GameObject>& owned) { return owned.get() == object; });
        if (found == objects_.end()) continue;
        target.objects_.push_back(std::move(*found));
        objects_.erase(found);
        object->SetScene(target);
    }
}

// Frees the objects, so `root` dangles on return; the subtree is gathered first because its child
// links are read from the objects themselves.
void Scene::EraseSubtree(GameObject& root) {
    hooksChanged_ = true;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    std::erase_if(objects_, [&subtree](const std::unique_ptr<GameObject>& owned) {
        return std::find(subtree.begin(), subtree.end(), owned.get()) != subtree.end();
    });
}

void Scene::DestroyAll() {
    // Roots first, so each subtree goes with its hooks; the list shrinks as we go.
    while (!objects_.empty()) {
        // The front object may be a child created before its parent, hence the climb; it is read
        // afresh each round because hooks may add objects.
        GameObject* root = objects_.front().get();
        while (root->parent() != nullptr) root = root->parent();
        DestroySubtreeNow(*root);
    }
}

// ---- SceneManager ------------------------------------------------------------

void SceneManager::Register(int buildIndex, Builder builder) { State().builders[buildIndex] = std::move(builder); }

void SceneManager::LoadScene(int buildIndex) { State().pendingLoads.push_back({buildIndex, nullptr}); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto operation = std::make_shared<AsyncOperation>();
    State().pendingLoads.push_back({buildIndex, operation});
    return operation;
}

void SceneManager::LoadSceneNow(int buildIndex) {
    ManagerState& state = State();
    auto builder = state.builders.find(buildIndex);
    if (builder == state.builders.end()) {
        log::Error("no scene is registered under index " + std::to_string(buildIndex));
        return;
    }
    state.active->DestroyAll();
    state.active = std::make_unique<Scene>(buildIndex);
    state.builtObjects.clear();
    ++state.building;
    builder->second();
    --state.building;
    // Awake and OnEnable run once the whole scene stands, in creation order.
    std::vector<Handle<GameObject>> created;
    // Taken into a local list, since an Awake that loads another scene clears and refills
    // builtObjects. Such an Awake may also remove objects still listed here, which is why each
    // handle is checked at its turn.
    created.swap(state.builtObjects);
    for (const Handle<GameObject>& object : created) {
        if (GameObject* live = object.get(); live != nullptr && live->activeInHierarchy()) live->RunAwakeAndEnable();
    }
    log::Info("scene " + std::to_string(buildIndex) + " loaded");
}

Scene& SceneManager::ActiveScene() { return *State().active; }
Scene& SceneManager::PersistentScene() { return *State().persistent; }
bool SceneManager::IsBuilding() { return State().building > 0; }

void SceneManager::ForEachObject(const std::function<void(GameObject&)>& visit) {
    for (Scene* scene : {State().persistent.get(), State().active.get()}) {
        // The count is fixed first, so objects that `visit` adds are left out; the second bound
        // covers a scene that shrinks. `visit` must not load a scene, as the scene pointers were
        // taken beforehand.
        const std::size_t count = scene->objects().size();
        for (std::size_t index = 0; index < count && index < scene->objects().size(); ++index) {
            visit(*scene->objects()[index]);
        }
    }
}

// The walk has no early exit, so the null check keeps the first match; with one name in both
// scenes, the persistent object wins.
GameObject* SceneManager::Find(std::string_view name) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& object) {
        if (found == nullptr && object.activeInHierarchy() && object.name() == name) found = &object;
    });
    return found;
}

GameObject* SceneManager::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& object) {
        if (found == nullptr && object.activeInHierarchy() && object.tag() == tag) found = &object;
    });
    return found;
}

std::vector<GameObject*> SceneManager::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    ForEachObject([&](GameObject& object) {
        if (object.activeInHierarchy() && object.tag() == tag) found.push_back(&object);
    });
    return found;
}

std::size_t SceneManager::CountActiveWithTag(std::string_view tag) {
    std::size_t count = 0;
    ForEachObject([&](GameObject& object) {
        if (object.activeInHierarchy() && object.tag() == tag) ++count;
    });
    return count;
}

void SceneManager::ProcessEndOfFrame() {
    ManagerState& state = State();
    // Destruction may mark more objects (OnDestroy hooks), so drain the list.
    while (!state.pendingDestroy.empty()) {
        std::vector<Handle<GameObject>> batch;
        // Hooks that call Destroy now fill the emptied queue, not the list being walked, and the
        // outer loop picks them up in this same frame.
        batch.swap(state.pendingDestroy);
        for (const Handle<GameObject>& handle : batch) {
            if (GameObject* object = handle.get()) DestroySubtreeNow(*object);
        }
    }
    if (!state.pendingLoads.empty()) {
        std::vector<PendingLoad> loads;
        // Loads requested by builders or hooks during this pass wait for the next frame. With 1
        // and 2 queued, scene 1 is built in full and then replaced by 2.
        loads.swap(state.pendingLoads);
        for (const PendingLoad& load : loads) {
            LoadSceneNow(load.buildIndex);
            if (load.operation) {
                load.operation->progress = 1.0f;
                load.operation->isDone = true;
            }
        }
    }
}

void SceneManager::Reset(bool keepBuilders) {
    ManagerState& state = State();
    state.pendingLoads.clear();
    state.pendingDestroy.clear();
    state.active->DestroyAll();
    state.persistent->DestroyAll();
    state.active = std::make_unique<Scene>(-1);
    state.persistent = std::make_unique<Scene>(-2);
    if (!keepBuilders) state.builders.clear();
}

// ---- free functions ----------------------------------------------------------

void Destroy(GameObject& object) {
    // An object already marked was queued itself or marked along with an ancestor, so it needs no
    // second entry.
    if (object.destroyPending()) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* member : subtree) member->MarkDestroyPending();
    State().pendingDestroy.emplace_back(&object);
}

// Moves the whole tree from its topmost parent, because a child left under a parent in the active
// scene would be destroyed with it on the next load.
void DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent() != nullptr) root = root->parent();
    root->scene().MoveSubtreeTo(*root, SceneManager::PersistentScene());
}

}  // namespace engine
