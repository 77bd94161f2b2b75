// The start-of-level animation at the world origin, switched off after 2 seconds.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class Animator;
}

namespace brickvolley {

class EffectStart : public engine::Component {
public:
    /// Plays the start animation (our stand-in for a skeletal animation player).
    engine::Animator* skeletonAnimation = nullptr;
    /// Name of the animation to play.
    std::string anim = "start";

    void OnEnable() override;

private:
    engine::Routine SwitchOff();
};

}  // namespace brickvolley
