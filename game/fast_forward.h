// The volley at three times the speed: the F key or the button beside Recall turns it on while balls fly,
// and the end of the turn turns it off. It makes the engine run three whole frames for every frame drawn,
// so the volley goes through exactly the physics steps and routines it would at normal speed: the same
// aims give the same board either way.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace brickvolley {

class FastForward : public engine::Component {
public:
    static inline engine::Handle<FastForward> instance;
    /// Frames run for each frame drawn while it is on.
    static constexpr int kSpeed = 3;

    /// The badge that says the volley runs fast; shown while it is on.
    engine::GameObject* indicator = nullptr;
    /// The button's face, in `faceOn` while it is on.
    engine::Image* buttonFace = nullptr;
    engine::Color faceOff{};
    engine::Color faceOn{};

    /// The F key and the button: on or off, while a volley is under way (otherwise nothing happens).
    void Toggle();
    bool on() const { return on_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetOn(bool on);
    // The engine's speed follows `on_`, except while the game stands still (paused, under an ad): a pause
    // panel at three times the speed would only rush its own animations.
    void ApplySpeed() const;

    bool on_ = false;
};

}  // namespace brickvolley
