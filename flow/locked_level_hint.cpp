/*
 * Puts a line of text on a pill and hides the pill again after a wait, through one registered
 * instance that other components can reach.
 */
#include "flow/locked_level_hint.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"

namespace brickvolley {

void LockedLevelHint::Awake() {
    if (!instance) instance = this;
}

void LockedLevelHint::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void LockedLevelHint::Show(std::int32_t levelToFinish) { ShowLine("Finish level " + std::to_string(levelToFinish) + " first"); }

void LockedLevelHint::ShowLine(const std::string& line) {
    if (text != nullptr) text->text = line;
    if (pill != nullptr) pill->SetActive(true);
    // Without this, the wait begun by an earlier tap would hide the new line before its own time
    // is up.
    StopAllRoutines();
    StartRoutine(HideLater());
}

std::string LockedLevelHint::shown() const {
    return text != nullptr && pill != nullptr && pill->activeInHierarchy() ? text->text : std::string();
}

engine::Routine LockedLevelHint::HideLater() {
    co_await engine::WaitRealSeconds(kShownSeconds);
    if (pill != nullptr) pill->SetActive(false);
}

}  // namespace brickvolley
