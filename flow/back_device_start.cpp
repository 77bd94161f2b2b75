/*
 * Sends a back press in the menu to the dialog or panel that the shared status names, and does
 * nothing for an unknown status.
 */
#include "flow/back_device_start.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "flow/out_game.h"
#include "flow/start_game.h"
#include "services/more_app_controller.h"

namespace brickvolley {

void BackDeviceStart::Update() {
    if (!engine::Input::backPressed()) return;
    switch (status) {
        case 0:
            if (startGame != nullptr) startGame->ButtonOutGame();
            break;
        case 1:
            if (outGame != nullptr) outGame->ButtonNo();
            break;
        case 2:
            if (MoreAppController* moreApps = MoreAppController::instance.get()) moreApps->HideSmartMoreApp();
            // The panel may have covered the exit dialog: if that still shows, the next press must
            // close it, not open it.
            status = outGame != nullptr && outGame->gameObject().activeInHierarchy() ? 1 : 0;
            break;
        default:
            break;
    }
}

}  // namespace brickvolley
