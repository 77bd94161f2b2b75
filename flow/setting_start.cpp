/*
 * Runs a panel that redraws SettingPause's shared sound state whenever it is enabled and gives the
 * window stack a callback to close it.
 */
#include "flow/setting_start.h"

#include "engine/core/game_object.h"
#include "flow/setting_pause.h"
#include "flow/window_stack.h"

namespace brickvolley {

void SettingStart::OnEnable() { SettingPause::ShowSound(imgSound, textSound, soundOn, soundOff); }

void SettingStart::ButtonSound() { SettingPause::ToggleSound(imgSound, textSound, soundOn, soundOff); }

void SettingStart::Show() {
    gameObject().SetActive(true);
    // The callback may run later, so it checks a handle instead of holding `this`.
    engine::Handle<SettingStart> self = this;
    WindowStack::Opened(gameObject(), [self] {
        if (SettingStart* open = self.get()) open->ButtonClose();
    });
}

void SettingStart::ButtonClose() { gameObject().SetActive(false); }

}  // namespace brickvolley
