// What draws in the world: sprites, world text and lines. The world draws
// sorting layer by sorting layer (in the order the layers were set up), and
// within a layer by `sortingOrder`, lower first; ties keep creation order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Renderer : public Component {
public:
    /// A name set up with SortingLayers::Set; an unknown name draws with "Default".
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
};

/// The world's sorting layers, back to front. "Default" is always one of them.
class SortingLayers {
public:
    /// Replaces the layers; "Default" is put first when the list lacks it.
    static void Set(std::vector<std::string> names);
    static const std::vector<std::string>& Names();
    /// Where a layer draws, back to front; an unknown name is "Default".
    static int IndexOf(std::string_view name);
};

}  // namespace engine
