/*
 * Draws a level button from its level number and the shared levelUnlock, and compares the same two
 * numbers to decide what a press does. SetData() stores the level and paints the lock, stars and
 * highlight; Level(), Refused() and LongPressed() later read that stored level. When levelUnlock
 * changes, these three follow at once, while the picture waits for the next SetData().
 */
#include "flow/select_level.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/store/preferences.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/best_run_window.h"
#include "flow/locked_level_hint.h"
#include "flow/unlock_level.h"
#include "game/control_sound.h"
#include "game/game_controll.h"

namespace brickvolley {
namespace {

constexpr engine::Color Rgba(int red, int green, int blue, int alpha) {
    return {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f, static_cast<float>(blue) / 255.0f,
            static_cast<float>(alpha) / 255.0f};
}

// The lock of the level that can be bought next, and of every other locked level.
constexpr engine::Color kNextLockTint = Rgba(0, 255, 50, 255);
constexpr engine::Color kLockTint = Rgba(144, 187, 197, 255);

void Show(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

}  // namespace

void SelectLevel::SetData(std::int32_t index) {
    const std::int32_t unlocked = levelUnlock;
    level = index;
    if (txtLevel != nullptr) txtLevel->text = std::to_string(index);
    if (index > unlocked) {
        if (imgLock != nullptr) Show(&imgLock->gameObject(), true);
        if (button != nullptr) button->interactable = false;
        for (engine::Image* star : stars) {
            if (star != nullptr) Show(&star->gameObject(), false);
        }
        for (engine::Image* rim : starRims) {
            if (rim != nullptr) Show(&rim->gameObject(), false);
        }
    } else {
        if (imgLock != nullptr) Show(&imgLock->gameObject(), false);
        if (button != nullptr) button->interactable = true;
        // The stars earned are stored under the bare level number as key. With 2 earned, stars 0
        // and 1 get starOn and star 2 gets starOff.
        const std::int32_t earned = engine::Preferences::GetInt(std::to_string(index));
        for (std::size_t star = 0; star < stars.size(); ++star) {
            if (stars[star] == nullptr) continue;
            Show(&stars[star]->gameObject(), true);
            stars[star]->sprite = static_cast<std::int32_t>(star) < earned ? starOn : starOff;
        }
        for (engine::Image* rim : starRims) {
            if (rim != nullptr) Show(&rim->gameObject(), true);
        }
    }
    Show(effect, index == unlocked);
    // Must come after the branch above, which disabled this button as locked. With levelUnlock 7,
    // level 8 becomes tappable again so that Level() can open the unlock window, while level 9
    // stays disabled.
    if (index == unlocked + 1) {
        if (imgLock != nullptr) imgLock->color = kNextLockTint;
        if (button != nullptr) button->interactable = true;
    } else if (imgLock != nullptr) {
        imgLock->color = kLockTint;
    }
}

void SelectLevel::Level() {
    if (level == levelUnlock + 1) {
        if (UnlockLevel* unlock = UnlockLevel::instance.get()) unlock->OpenWindow();
        return;
    }
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    // Set before the loading panel shows, since activating that panel starts loading the play
    // scene.
    GameControll::levelPlaying = level;
    Show(panelLoading, true);
}

void SelectLevel::Refused() {
    // Only a level past the next one to buy is locked outright; those are the ones that refuse.
    if (level <= levelUnlock + 1) return;
    // At least 1, so that a levelUnlock still at 0 does not name a level 0.
    if (LockedLevelHint* hint = LockedLevelHint::instance.get()) hint->Show(std::max(levelUnlock, 1));
    // Two shakes at once would both write the button's position.
    StopAllRoutines();
    StartRoutine(Shake());
}

void SelectLevel::LongPressed() {
    if (level < 1 || level > levelUnlock) return;
    if (BestRunWindow* offer = BestRunWindow::instance.get(); offer != nullptr && offer->Offer(level)) {
        if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
        return;
    }
    if (LockedLevelHint* hint = LockedLevelHint::instance.get()) {
        hint->ShowLine("No run of level " + std::to_string(level) + " to watch yet");
    }
}

void SelectLevel::OnDisable() {
    // A row scrolled away mid-shake keeps no button out of line.
    if (button != nullptr) engine::SetAnchoredPosition(button->gameObject(), {0.0f, 0.0f});
}

// Runs on unscaled time, so it also plays while the game is paused. Each step adds at least 1/240
// second, which ends the loop after about 96 frames even if the clock reports no time passing.
engine::Routine SelectLevel::Shake() {
    engine::GameObject* face = button != nullptr ? &button->gameObject() : nullptr;
    if (face == nullptr) co_return;
    // A few quick swings that die away, as a door does that will not open.
    for (float at = 0.0f; at < kShakeSeconds; at += std::max(engine::Time::unscaledDeltaTime(), 1.0f / 240.0f)) {
        // Falls from 1 to 0 over the shake: at 0.2 seconds it is 0.5, so the swing reaches 6
        // pixels instead of 12.
        const float fade = 1.0f - at / kShakeSeconds;
        engine::SetAnchoredPosition(*face, {kShakeReach * fade * std::sin(at * 50.0f), 0.0f});
        co_await engine::NextFrame();
    }
    // The last swing can stop off centre, so the button is put back exactly.
    engine::SetAnchoredPosition(*face, {0.0f, 0.0f});
}

}  // namespace brickvolley
