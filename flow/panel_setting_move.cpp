#include "flow/panel_setting_move.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "flow/window_stack.h"

namespace brickvolley {

engine::Vec3 PanelSettingMove::position() const {
    if (const auto* layout = gameObject().GetComponent<engine::RectTransform>()) return layout->anchoredPosition;
    return transform().position();
}

void PanelSettingMove::SetPosition(engine::Vec3 position) {
    if (auto* layout = gameObject().GetComponent<engine::RectTransform>()) {
        layout->anchoredPosition = position.xy();
    } else {
        transform().SetPosition(position);
    }
}

void PanelSettingMove::OnEnable() {
    posStart = position();
    // A card at x = 600 slides to 100, which takes 500 / 800 = 0.625 seconds.
    target = posStart - engine::Vec3{kDistance, 0.0f, 0.0f};
    StartRoutine(SlideIn());
}

void PanelSettingMove::OnDisable() {
    // Hidden before it slid back (its panel closed at once): it must slide in from the same place next time.
    if (!(position() == posStart)) SetPosition(posStart);
}

engine::Routine PanelSettingMove::SlideIn() {
    // The loop ends only on an exact match, so it relies on MoveTowards stopping at the target
    // rather than passing it.
    while (!(position() == target)) {
        SetPosition(engine::MoveTowards(position(), target, kSpeed * engine::Time::deltaTime()));
        co_await engine::NextFrame();
    }
}

void PanelSettingMove::Move() {
    // Sliding out, the panel is closing: the back key has nothing left to close on it.
    if (panelSetting != nullptr) WindowStack::Closed(*panelSetting);
    StopAllRoutines();
    StartRoutine(SlideOut());
}

engine::Routine PanelSettingMove::SlideOut() {
    while (!(position() == posStart)) {
        SetPosition(engine::MoveTowards(position(), posStart, kSpeed * engine::Time::deltaTime()));
        co_await engine::NextFrame();
    }
    if (panelSetting != nullptr) panelSetting->SetActive(false);
}

}  // namespace brickvolley
