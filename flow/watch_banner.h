// The bar that stands over the level's controls while a run is watched: what is being watched, pause, the
// speed (1x, 3x, 10x) and the way back. It is a window on the back key's stack, so Escape (or a pad's B)
// goes back from the watch before anything under it hears the key. Space pauses and F changes the speed.
#pragma once

#include "engine/core/component.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace brickvolley {

class WatchBanner : public engine::Component {
public:
    /// Shown while a watch is under way.
    engine::GameObject* bar = nullptr;
    engine::Text* title = nullptr;
    engine::Text* speedLabel = nullptr;
    /// Pause while the run plays, play while it is held.
    engine::Image* pauseIcon = nullptr;

    void Update() override;
    /// Seconds a run that was left stands still at its end before the watch goes back by itself.
    static constexpr float kLeftRunSeconds = 1.5f;

    /// The bar's buttons.
    static void ButtonPause();
    static void ButtonSpeed();
    static void ButtonBack();

private:
    void Show(bool shown);
    bool shown_ = false;
    float leftFor_ = 0.0f;
    bool told_ = false;
};

}  // namespace brickvolley
