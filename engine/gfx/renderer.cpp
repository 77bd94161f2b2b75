/*
 * Keeps the sorting layer names in one static list, which Set replaces and IndexOf searches from
 * the front.
 */
#include "engine/gfx/renderer.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<std::string>& Layers() {
    static std::vector<std::string> layers{"Default"};
    return layers;
}

}  // namespace

void SortingLayers::Set(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    Layers() = std::move(names);
}

const std::vector<std::string>& SortingLayers::Names() { return Layers(); }

int SortingLayers::IndexOf(std::string_view name) {
    const std::vector<std::string>& layers = Layers();
    for (std::size_t index = 0; index < layers.size(); ++index) {
        if (layers[index] == name) return static_cast<int>(index);
    }
    // Ends after one more call, because the starting list and every list from Set contain
    // "Default".
    return IndexOf("Default");
}

}  // namespace engine
