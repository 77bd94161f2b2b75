// The shop window: shows the diamond balance and offers a rewarded video for
// diamonds. A pop-up window, one per scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace brickvolley {

class Shop : public engine::Component {
public:
    /// The first shop of the scene.
    static inline engine::Handle<Shop> instance;

    engine::GameObject* shop = nullptr;
    engine::Text* diamondsLeft = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Shows the balance: "You have 12".
    void UpdateUses();
    void OpenShop();
    void CloseShop();
    void WatchAdsForDiamonds();
};

}  // namespace brickvolley
