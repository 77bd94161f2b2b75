// An inert ad component: it loads nothing and nothing calls it.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace brickvolley {

class AdManager2 : public engine::Component {
public:
    engine::GameObject* targetAdObject = nullptr;
    engine::Button* targetButton = nullptr;
    bool adLoaded = false;

    void Start() override { adLoaded = false; }
    void LoadAd() {}
    bool IsAdLoaded() const { return adLoaded; }
};

}  // namespace brickvolley
