// Fits the camera to screens taller than 9:16, so the whole width of the
// board stays in view: the camera then shows more height instead. With
// `keepBottom` the extra height all goes above: the bottom of the view stays
// where it is at 9:16, so the launch line keeps its place over the controls
// and the room opens over the board, where the rows still to come show.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Camera;
}

namespace brickvolley {

class AutoResize : public engine::Component {
public:
    static constexpr float kTallestFitted = 0.5625f;  // 9:16

    /// Half the width the camera must show, in world units.
    float expectedFieldWidth = 0.0f;
    engine::Camera* camera = nullptr;
    bool keepBottom = false;

    /// Fits at once, then every 0.05 s for 0.3 s while the screen settles.
    void Awake() override;
    /// On a desktop the window can change later: a new size fits again.
    void Update() override;
    /// The fit: at 9:16 or taller, the orthographic size that shows `expectedFieldWidth` across.
    void Adjust();

private:
    engine::Routine RepeatAdjust();
    int fittedWidth_ = 0;
    int fittedHeight_ = 0;
    float sceneSize_ = 0.0f;
    float sceneY_ = 0.0f;
};

}  // namespace brickvolley
