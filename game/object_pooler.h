// A pool of copies of one template. A copy is free while it is inactive and
// in use while active; the pool keeps no other record. Copies are never
// destroyed while the pool lives: the pool only grows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/template.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class ObjectPooler : public engine::Component {
public:
    /// Attaches a component of some kind to a new copy.
    using ComponentKind = std::function<void(engine::GameObject&)>;

    ObjectPooler() = default;

    /// The object new copies go under; empty means the pool's own object.
    engine::GameObject* Parent = nullptr;
    /// The template cloned for each copy; may be empty.
    engine::Template PooledObject;
    /// How many copies Initialize creates; 10 as soon as the pool is attached.
    int PoolLength = 10;

    /// Creates PoolLength copies (the list is replaced).
    void Initialize();
    /// Stores the component kinds added to every new copy, then does Initialize().
    void Initialize(std::vector<ComponentKind> componentsToAdd);
    /// A free copy (inactive, as it was left), or a new one when all are in use.
    engine::GameObject& GetPooledObject();
    /// Frees every copy of the pool.
    void DisableAllObject();
    /// True when at least one copy is in use.
    bool CheckPoolerObjectActive() const;

    /// The copies in creation order.
    const std::vector<engine::GameObject*>& pooledObjects() const { return PooledObjects; }

private:
    void CreateObjectInPool();

    std::vector<engine::GameObject*> PooledObjects;
    std::vector<ComponentKind> componentsToAdd;
};

}  // namespace brickvolley
