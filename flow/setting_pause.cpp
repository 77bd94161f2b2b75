#include "flow/setting_pause.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "flow/back_device_game.h"
#include "game/control_sound.h"

namespace brickvolley {

void SettingPause::ButContinue() {
    if (ControlSound* control = ControlSound::instance.get()) control->PlaySoundButton();
    BackDeviceGame::status = 0;
    engine::Time::SetTimeScale(1.0f);
    if (panelPause != nullptr) panelPause->SetActive(false);
}

}  // namespace brickvolley
