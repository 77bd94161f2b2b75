// A watch-a-video button that shows whether its video is there: while the
// ad network is still loading one, the button's icon turns into a spinning
// ring and the button takes no taps, so no tap is lost on a video that
// cannot play yet.
#pragma once

#include "engine/core/component.h"
#include "engine/gfx/sprite.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace brickvolley {

class VideoButton : public engine::Component {
public:
    engine::Button* button = nullptr;
    /// The icon that gives way to the spinner.
    engine::Image* icon = nullptr;

    /// Degrees a second the spinner turns.
    static constexpr float kSpinSpeed = 300.0f;

    /// Whether the rewarded video is on its way from the network now.
    static bool VideoLoading();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    bool spinning() const { return spinning_; }

private:
    void Spin(bool spinning);
    engine::Shape idleShape_ = engine::Shape::IconVideo;
    bool spinning_ = false;
};

}  // namespace brickvolley
