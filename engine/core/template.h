// A template builds a new, inactive object tree; "cloning" a template calls
// it. Pools hold the clones.
#pragma once

#include <functional>

namespace engine {

class GameObject;

/// Builds and returns the root of a new inactive copy, in the active scene.
using Template = std::function<GameObject&()>;

}  // namespace engine
