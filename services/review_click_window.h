// The rating prompt. Opening it is logged until the window is built.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class ReviewClickWindow : public engine::Component {
public:
    static inline engine::Handle<ReviewClickWindow> instance;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance.get() == this) instance = nullptr;
    }
    void Open();
};

}  // namespace brickvolley
