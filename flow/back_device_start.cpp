/*
 * Handles a back press in stages: Update drops it during loading, else lets the top window take
 * it, and only then acts on `status`. That state is static and outlives the component, so Awake
 * sets it back to 0.
 */
#include "flow/back_device_start.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "flow/out_game.h"
#include "flow/start_game.h"
#include "flow/window_stack.h"
#include "services/more_app_controller.h"

namespace brickvolley {

void BackDeviceStart::Awake() {
    status = 0;
    // With 100 stored here, presses on frames 100 and 101 are dropped and 102 is the first that
    // counts.
    loadedAtFrame_ = engine::Time::frameCount();
}

void BackDeviceStart::Update() {
    if (!engine::Input::backPressed()) return;
    // Pressed while the scene before was still on screen: that screen is gone, and so is what the key meant there.
    if (engine::Time::frameCount() <= loadedAtFrame_ + 1) return;
    if (startGame != nullptr && startGame->panelLoading != nullptr && startGame->panelLoading->activeInHierarchy()) {
        return;
    }
    if (WindowStack::CloseTop()) return;
    switch (status) {
        case 0:
            if (startGame != nullptr) startGame->ButtonOutGame();
            break;
        case 1:
            if (outGame != nullptr) outGame->ButtonNo();
            break;
        case 2:
            if (MoreAppController* moreApps = MoreAppController::instance.get()) moreApps->HideSmartMoreApp();
            // The exit dialog may still be showing underneath, so the next press must close it.
            status = outGame != nullptr && outGame->gameObject().activeInHierarchy() ? 1 : 0;
            break;
        default:
            break;
    }
}

}  // namespace brickvolley
