// The pause panel's restart dialog: Yes starts the level again from its
// first row in the same scene, No goes back to the pause panel.
#pragma once

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace brickvolley {

class BackToRetry : public engine::Component {
public:
    engine::GameObject* panelPause = nullptr;

    void OnEnable() override;
    void ButNo();
    void ButYes();
};

}  // namespace brickvolley
