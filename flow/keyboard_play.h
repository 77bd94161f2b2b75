// A level from the keyboard and the mouse wheel, as a desktop player expects: Left and Right (or the wheel)
// turn the aim, Space or Enter fires, R calls the balls home, F fast-forwards the volley; on the end panel
// Enter goes on to the next level and R replays. Escape stays the back key's (BackDeviceGame).
// The keys drive the aim slider's own operations, so a key aim is a slider aim in every respect.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Slider;
}

namespace brickvolley {

class ControlEndgame;
class GameControll;

class KeyboardPlay : public engine::Component {
public:
    /// Degrees one press of Left or Right, or one notch of the wheel, turns the aim.
    static constexpr float kDegreesPerStep = 1.0f;

    ControlEndgame* controlEndgame = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// The aim's angle above the horizontal, in degrees, for a slider value (the slider's direction).
    static float AngleOfSliderValue(float value);
    /// The slider value whose direction has this angle, within the slider's ends.
    static float SliderValueForAngle(float degrees);

private:
    void Play(GameControll& game);
    void EndPanel();
    static void TurnAim(GameControll& game, float degrees);
    static void Fire(GameControll& game);

    // The end panel takes one key: a second Enter while the next level loads must not start it twice.
    bool endPanelAnswered_ = false;
};

}  // namespace brickvolley
