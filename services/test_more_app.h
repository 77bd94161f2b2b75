// A test component: opens the cross-promotion panel from a button, and on the
// back key hides its view or quits.
#pragma once

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class TestMoreApp : public engine::Component {
public:
    static inline bool isShowedMoreAppInHome = false;

    engine::GameObject* moreAppView = nullptr;
    /// Not used.
    bool allowMoreAppAppearManyTime = false;

    void ShowMoreApp();
    void Update() override;
};

}  // namespace brickvolley
