/*
 * Runs the shop window: its balance label, opening and closing, and the request for a rewarded
 * video. OpenShop registers CloseShop as the pop-up's close callback, so closing that way has the
 * same effects as calling CloseShop directly. Nothing here credits diamonds; UpdateUses only
 * redraws the balance it reads from the wallet.
 */
#include "flow/shop.h"

#include <string>

#include "ads/ad_manager.h"
#include "ads/video_ads_controller.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "flow/control_continue.h"
#include "flow/diamond_wallet.h"
#include "flow/no_internet.h"
#include "flow/popup_window.h"
#include "game/control_sound.h"

namespace brickvolley {

void Shop::Awake() {
    if (!instance) instance = this;
}

void Shop::Start() { UpdateUses(); }

void Shop::OnDestroy() {
    // A second shop that never registered leaves the first one's registration alone when it is
    // destroyed.
    if (instance.get() == this) instance = nullptr;
}

void Shop::UpdateUses() {
    if (diamondsLeft != nullptr) diamondsLeft->text = "You have " + std::to_string(DiamondWallet::Balance());
}

void Shop::OpenShop() {
    engine::Handle<Shop> self = this;
    if (shop != nullptr) PopupWindow::Open(*shop, [self] {
        if (Shop* open = self.get()) open->CloseShop();
    });
}

void Shop::CloseShop() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    if (shop != nullptr) PopupWindow::Close(*shop);
    if (ControlContinue* offer = ControlContinue::instance.get()) offer->IsInternetPanelActive = false;
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
}

void Shop::WatchAdsForDiamonds() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    AdManager* ads = AdManager::instance.get();
    if (ads == nullptr) return;
    if (!ads->isInternetAvailable()) {
        if (NoInternet* window = NoInternet::instance.get()) window->OpenWindow();
        return;
    }
    // The platform number picks the video source; with a value other than 1 or 2 the tap only
    // plays its sound.
    if (ads->whichPlatform == 2) {
        VideoAdsController* videos = VideoAdsController::videoAdsController.get();
        if (VideoAdsController::IsReady() && videos != nullptr) {
            // Cleared only once a video is ready, so a tap without one leaves the flag as it was.
            ads->isGame = false;
            videos->ShowAd("");
        }
    } else if (ads->whichPlatform == 1) {
        if (ads->IsRewardedVideoReady()) {
            ads->isGame = false;
            ads->ShowRewardedVideo(0.0f);
        }
    }
}

}  // namespace brickvolley
