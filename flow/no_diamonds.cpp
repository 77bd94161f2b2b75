/*
 * Opens and closes a pop-up through PopupWindow; a plain close also clears the continue offer's
 * flag, while leaving for the shop does not.
 */
#include "flow/no_diamonds.h"

#include "engine/core/game_object.h"
#include "flow/control_continue.h"
#include "flow/popup_window.h"
#include "flow/shop.h"
#include "game/control_sound.h"

namespace brickvolley {

void NoDiamonds::Awake() {
    if (!instance) instance = this;
}

void NoDiamonds::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void NoDiamonds::OpenWindow() {
    engine::Handle<NoDiamonds> self = this;
    if (window != nullptr) PopupWindow::Open(*window, [self] {
        if (NoDiamonds* open = self.get()) open->CloseWindow();
    });
}

void NoDiamonds::CloseWindow() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    if (window != nullptr) PopupWindow::Close(*window);
    if (ControlContinue* offer = ControlContinue::instance.get()) offer->IsInternetPanelActive = false;
}

void NoDiamonds::OpenShopF() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    // Closes the window directly because CloseWindow() would also clear IsInternetPanelActive,
    // letting go of the continue offer while the shop is open, and would play the button sound a
    // second time.
    if (window != nullptr) PopupWindow::Close(*window);
    if (Shop* shop = Shop::instance.get()) shop->OpenShop();
}

}  // namespace brickvolley
