// The rating prompt's window: it asks the player to rate the game. Opened once
// at the start of a level of number 8 or more, and from the menu's Rate button;
// closing it, also after the rating link was opened, asks for an interstitial.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class ReviewClickWindow : public engine::Component {
public:
    /// The first one created while none is registered.
    static inline engine::Handle<ReviewClickWindow> instance;

    /// The prompt's object.
    engine::GameObject* panel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void Open();
    /// Bound to the prompt's close button.
    void Close();
};

}  // namespace brickvolley
