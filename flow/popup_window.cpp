#include "flow/popup_window.h"

#include "engine/core/game_object.h"
#include "engine/core/tween.h"
#include "flow/window_stack.h"

namespace brickvolley {
namespace {

void ScaleTo(engine::GameObject& window, float scale) {
    // A window reopened while it closes (or the reverse) turns round where it stands.
    engine::Tweens::KillAll(window);
    engine::TweenOptions options;
    options.ease = engine::Ease::OutQuad;
    // Real time: a window opened while the game stands still (paused, an ad up) must still open.
    options.unscaledTime = true;
    engine::Tweens::Scale(window, {scale, scale, scale}, PopupWindow::kSeconds, options);
}

}  // namespace

void PopupWindow::Open(engine::GameObject& window, std::function<void()> onBack) {
    window.SetAsLastSibling();
    ScaleTo(window, 1.0f);
    WindowStack::Opened(window, std::move(onBack));
}

void PopupWindow::Close(engine::GameObject& window) {
    WindowStack::Closed(window);
    ScaleTo(window, 0.0f);
}

bool PopupWindow::IsOpen(const engine::GameObject& window) {
    const engine::Vec3 scale = window.transform().localScale();
    return scale.x == 1.0f && scale.y == 1.0f;
}

void PopupWindow::SetClosed(engine::GameObject& window) {
    engine::Tweens::KillAll(window);
    window.transform().SetLocalScale({0.0f, 0.0f, 0.0f});
}

}  // namespace brickvolley
