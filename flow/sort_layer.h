// Puts a renderer (the object's own when none is given) on a sorting layer
// and an order within it, once, when the object is created.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class Renderer;
}

namespace brickvolley {

class SortLayer : public engine::Component {
public:
    std::string nameSortLayer = "Default";
    int orderInLayer = 0;
    engine::Renderer* rendererSort = nullptr;

    void Awake() override;
};

}  // namespace brickvolley
