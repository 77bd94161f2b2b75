#include "flow/back_device_game.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/sdk/ad_screen.h"
#include "flow/back_to_menu.h"
#include "flow/back_to_retry.h"
#include "flow/control_continue.h"
#include "flow/control_endgame.h"
#include "flow/howto_play.h"
#include "flow/setting_pause.h"
#include "flow/watch_replay.h"
#include "flow/window_stack.h"
#include "game/game_controll.h"
#include "services/more_app_controller.h"

namespace brickvolley {

void BackDeviceGame::Awake() {
    status = 0;
    loadedAtFrame_ = engine::Time::frameCount();
}

void BackDeviceGame::Update() {
    if (!engine::Input::backPressed()) return;
    // Pressed while the menu was still on screen (the level was loading): it was never meant for the level.
    if (engine::Time::frameCount() <= loadedAtFrame_ + 1) return;
    if (WindowStack::CloseTop()) return;
    switch (status) {
        case 0:
            if (gameControll != nullptr) gameControll->ButtonPause();
            status = 2;
            break;
        case 1:
            if (MoreAppController* moreApps = MoreAppController::instance.get()) moreApps->HideSmartMoreApp();
            status = 0;
            break;
        case 2:
            if (settingPause != nullptr) settingPause->ButContinue();
            status = 0;
            break;
        case 3:
            if (controlEndgame != nullptr) controlEndgame->ButtonClose();
            break;
        case 4:
            if (controlContinue != nullptr) controlContinue->ButtonClose();
            break;
        case 5:
            if (backToRetry != nullptr) backToRetry->ButNo();
            status = 2;
            break;
        case 6:
            if (backToMenu != nullptr) backToMenu->ButtonNo();
            status = 2;
            break;
        case 7:
            if (howToPlay != nullptr) howToPlay->ButClose();
            status = 2;
            break;
        default:
            break;
    }
}

void BackDeviceGame::PauseWhilePlaying() {
    // A watch holds where it is, as a video would.
    if (WatchReplay::watching()) {
        WatchReplay::SetPaused(true);
        return;
    }
    if (status == 0 && gameControll != nullptr && gameControll->isActiveAndEnabled()) gameControll->ButtonPause();
}

void BackDeviceGame::OnApplicationFocus(bool focused) {
    // An ad that covers the game takes the focus too; the game already stands still under it, and the
    // player who closes it expects to be back in play, not on the pause panel.
    if (!focused && !engine::sdk::AdScreen::covered()) PauseWhilePlaying();
}

// Coming back (`paused` false) does nothing here, so the level is not resumed behind the player's
// back.
void BackDeviceGame::OnApplicationPause(bool paused) {
    if (paused) PauseWhilePlaying();
}

}  // namespace brickvolley
