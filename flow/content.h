// Names the level list's content object (the one that scrolls), for the
// unlock window's redraw of the list.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class Content : public engine::Component {
public:
    static inline engine::Handle<Content> instance;

    engine::GameObject* content = nullptr;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance.get() == this) instance = nullptr;
    }
};

}  // namespace brickvolley
