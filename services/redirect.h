// A pop-up that links to a sister game's store page. It shows itself at start
// only when the scene asks for it (`show`).
#pragma once

#include <string>

#include "ads/ad_ids.h"
#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class Redirect : public engine::Component {
public:
    /// The sister game's package identifier at the store (a setting).
    static constexpr const char* kSisterGamePackage = "io.github.brickvolley.blockdrop";

    /// Show the pop-up when the component starts.
    bool show = false;
    /// The store link the pop-up's button opens.
    std::string gameURL = std::string(ad_ids::kStoreDetailsAddress) + "?id=" + kSisterGamePackage;
    engine::GameObject* redirectPopUp = nullptr;

    void Start() override;
    void Click();
};

}  // namespace brickvolley
