#include "flow/auto_resize.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/screen.h"

namespace brickvolley {

void AutoResize::Awake() {
    if (camera != nullptr) {
        sceneSize_ = camera->orthographicSize;
        sceneY_ = camera->transform().position().y;
    }
    Adjust();
    StartRoutine(RepeatAdjust());
}

engine::Routine AutoResize::RepeatAdjust() {
    // At 0, 0.05, ..., 0.25 s; the call due at 0.3 s is cancelled with the rest.
    for (int call = 0; call < 6; ++call) {
        Adjust();
        co_await engine::WaitSeconds(0.05f);
    }
}

void AutoResize::Adjust() {
    fittedWidth_ = engine::Screen::width();
    fittedHeight_ = engine::Screen::height();
    if (camera == nullptr || fittedWidth_ <= 0 || fittedHeight_ <= 0) return;
    const float width = static_cast<float>(fittedWidth_);
    const float height = static_cast<float>(fittedHeight_);
    if (width / height > kTallestFitted) return;
    camera->orthographicSize = expectedFieldWidth * height / width;
    if (keepBottom) {
        engine::Vec3 at = camera->transform().position();
        // At 9:16 itself the fit comes out a rounding away from the scene's size: that is no taller screen, and
        // the view must not move by it (aims are taken through the camera).
        const float taller = camera->orthographicSize - sceneSize_;
        at.y = sceneY_ + (taller > 1e-3f ? taller : 0.0f);
        camera->transform().SetPosition(at);
    }
    engine::log::Info("Adjusted");
}

void AutoResize::Update() {
    if (engine::Screen::width() == fittedWidth_ && engine::Screen::height() == fittedHeight_) return;
    // A window made wider than 9:16 again gets the scene's own size back; Adjust leaves such screens alone.
    if (camera != nullptr) {
        camera->orthographicSize = sceneSize_;
        if (keepBottom) {
            engine::Vec3 at = camera->transform().position();
            at.y = sceneY_;
            camera->transform().SetPosition(at);
        }
    }
    Adjust();
}

}  // namespace brickvolley
