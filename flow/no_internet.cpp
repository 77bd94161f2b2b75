/*
 * Shows a pop-up whose back key runs the same CloseWindow() as a direct call, so either way the
 * continue offer's flag is cleared.
 */
#include "flow/no_internet.h"

#include "engine/core/game_object.h"
#include "flow/control_continue.h"
#include "flow/popup_window.h"
#include "game/control_sound.h"

namespace brickvolley {

void NoInternet::Awake() {
    if (!instance) instance = this;
}

void NoInternet::OnDestroy() {
    // A duplicate that Awake() did not register must leave the handle to the registered one.
    if (instance.get() == this) instance = nullptr;
}

void NoInternet::OpenWindow() {
    engine::Handle<NoInternet> self = this;
    if (window != nullptr) PopupWindow::Open(*window, [self] {
        if (NoInternet* open = self.get()) open->CloseWindow();
    });
}

void NoInternet::CloseWindow() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    if (window != nullptr) PopupWindow::Close(*window);
    if (ControlContinue* offer = ControlContinue::instance.get()) offer->IsInternetPanelActive = false;
}

}  // namespace brickvolley
