// The window that tells the player the balance is too small, with a way to
// the shop. A pop-up window, one per scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class NoDiamonds : public engine::Component {
public:
    static inline engine::Handle<NoDiamonds> instance;

    engine::GameObject* window = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void OpenWindow();
    void CloseWindow();
    /// Closes this window (the continue offer stays held) and opens the shop.
    void OpenShopF();
};

}  // namespace brickvolley
