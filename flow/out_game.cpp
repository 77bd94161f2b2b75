/*
 * Handles the exit dialog's two answers. Showing it sets the shared BackDeviceStart status to 1;
 * No puts that back to 0 before hiding the dialog, while Yes asks the application to quit.
 */
#include "flow/out_game.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "flow/back_device_start.h"
#include "game/control_sound.h"

namespace brickvolley {

void OutGame::OnEnable() { BackDeviceStart::status = 1; }

void OutGame::ButtonNo() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    BackDeviceStart::status = 0;
    gameObject().SetActive(false);
}

void OutGame::ButtonYes() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    engine::Application::Quit(0);
}

}  // namespace brickvolley
