/*
 * Keeps one static sound flag and draws it on whatever image and text the caller passes in, so two
 * panels can share the switch. ToggleSound flips the flag, has ControlSound follow and redraws
 * through ShowSound. OnEnable redraws too, since the flag may have changed while the panel was
 * hidden. The remaining buttons open a further panel or, in ButContinue, return to play.
 */
#include "flow/setting_pause.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/back_device_game.h"
#include "game/control_sound.h"

namespace brickvolley {
namespace {

void PlayButtonSound() {
    if (ControlSound* control = ControlSound::instance.get()) control->PlaySoundButton();
}

void Show(engine::GameObject* panel) {
    if (panel != nullptr) panel->SetActive(true);
}

}  // namespace

void SettingPause::ShowSound(engine::Image* image, engine::Text* text, const engine::Sprite& on,
                             const engine::Sprite& off) {
    if (image != nullptr) image->sprite = sound ? on : off;
    if (text != nullptr) text->text = sound ? "Sound On" : "Sound Off";
}

void SettingPause::ToggleSound(engine::Image* image, engine::Text* text, const engine::Sprite& on,
                               const engine::Sprite& off) {
    // Silent when the sound is off: the sources are muted.
    PlayButtonSound();
    ControlSound* control = ControlSound::instance.get();
    if (!sound) {
        sound = true;
        if (control != nullptr) control->OnSound();
    } else {
        sound = false;
        // Without a ControlSound the flag still flips, and the panel shows the new state.
        if (control != nullptr) control->OffSound();
    }
    ShowSound(image, text, on, off);
}

void SettingPause::OnEnable() { ShowSound(imgSound, textSound, soundOn, soundOff); }

void SettingPause::ButSound() { ToggleSound(imgSound, textSound, soundOn, soundOff); }

void SettingPause::ButHowtoPlay() {
    PlayButtonSound();
    Show(panelHowtoPlay);
}

void SettingPause::ButRetry() {
    PlayButtonSound();
    Show(panelBackToRetry);
}

void SettingPause::ButContinue() {
    PlayButtonSound();
    BackDeviceGame::status = 0;
    // Sets normal speed outright; a different time scale from before the pause is not brought
    // back.
    engine::Time::SetTimeScale(1.0f);
    gameObject().SetActive(false);
}

void SettingPause::ButtonMenu() { Show(panelBackToMenu); }

}  // namespace brickvolley
