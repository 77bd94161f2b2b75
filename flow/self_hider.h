// Hides its object a set time after each show, and plays the laser sound on
// each show when it is a laser beam and the sound is on.
#pragma once

#include "engine/core/component.h"

namespace engine {
class AudioSource;
}

namespace brickvolley {

class SelfHider : public engine::Component {
public:
    /// A laser beam: plays `audioLazer` when shown.
    bool lazer = false;
    engine::AudioSource* audioLazer = nullptr;
    /// Hides itself `timeOff` seconds of game time after each show.
    bool offTime = false;
    float timeOff = 0.0f;

    void OnEnable() override;
    /// Hides the object.
    void Off();

private:
    engine::Routine HideLater();
};

}  // namespace brickvolley
