#include "ads/check_ads_full.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/sdk/ad_screen.h"
#include "game/game_controll.h"

namespace brickvolley {

void CheckAdsFull::Awake() {
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void CheckAdsFull::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void CheckAdsFull::OnApplicationFocus(bool focused) {
    if (!focused || instance.get() != this) return;
    if (GameControll::finishAdsVideo) {
        GameControll::finishAdsVideo = false;
        return;
    }
    // Closing an interstitial gives the focus back too; asking for the next one then would chain
    // interstitials whenever the player watched one for longer than the pacing delay.
    if (engine::sdk::AdScreen::returningFrom() == engine::sdk::AdScreen::Kind::Interstitial) return;
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
}

}  // namespace brickvolley
