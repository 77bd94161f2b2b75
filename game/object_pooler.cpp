/*
 * Recycles game objects by their active state: a request is answered with the first inactive copy,
 * and switching a copy off gives it back. The caller must activate a copy before asking for
 * another, or the same one is handed out again.
 */
#include "game/object_pooler.h"

#include "engine/core/game_object.h"

namespace brickvolley {

void ObjectPooler::CreateObjectInPool() {
    engine::GameObject* copy = nullptr;
    if (PooledObject) {
        copy = &PooledObject();
    } else {
        copy = &engine::GameObject::Create(gameObject().name() + " PooledObject");
    }
    // A new copy must start inactive, since an active one counts as in use.
    copy->SetActive(false);
    PooledObjects.push_back(copy);
    for (const ComponentKind& addComponent : componentsToAdd) addComponent(*copy);
    copy->SetParent(Parent != nullptr ? Parent : &gameObject(), true);
}

void ObjectPooler::Initialize() {
    PooledObjects.clear();
    for (int index = 0; index < PoolLength; ++index) CreateObjectInPool();
}

void ObjectPooler::Initialize(std::vector<ComponentKind> kinds) {
    componentsToAdd = std::move(kinds);
    Initialize();
}

engine::GameObject& ObjectPooler::GetPooledObject() {
    for (engine::GameObject* copy : PooledObjects) {
        if (!copy->activeInHierarchy()) return *copy;
    }
    // With ten copies all in use, count is 10 and CreateObjectInPool appends the new copy at index
    // 10, so the old size is its index.
    const std::size_t count = PooledObjects.size();
    CreateObjectInPool();
    return *PooledObjects[count];
}

void ObjectPooler::DisableAllObject() {
    for (engine::GameObject* copy : PooledObjects) {
        if (copy->activeInHierarchy()) copy->SetActive(false);
    }
}

bool ObjectPooler::CheckPoolerObjectActive() const {
    for (const engine::GameObject* copy : PooledObjects) {
        if (copy->activeInHierarchy()) return true;
    }
    return false;
}

}  // namespace brickvolley
