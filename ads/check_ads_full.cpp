#include "ads/check_ads_full.h"

#include "ads/ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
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
    if (instance.get() != this) return;
    if (focused) {
        Returned();
    } else {
        Left(false);
    }
}

void CheckAdsFull::OnApplicationPause(bool paused) {
    if (instance.get() != this) return;
    if (paused) {
        Left(true);
    } else {
        Returned();
    }
}

void CheckAdsFull::Left(bool backgrounded) {
    if (backgrounded) backgrounded_ = true;
    if (away_) return;
    away_ = true;
    awaySince_ = engine::Time::realtimeSinceStartup();
}

void CheckAdsFull::Returned() {
    // A window that comes back from the background sends both its return and the focus: one return.
    if (!away_) return;
    away_ = false;
    const bool fromAd = engine::sdk::AdScreen::returningFrom().has_value();
    const bool longAway = engine::Time::realtimeSinceStartup() - awaySince_ >= kAwaySeconds;
    const bool counts = fromAd || backgrounded_ || longAway;
    backgrounded_ = false;
    // A click into another window and back is no return to the app on the desktop.
    if (!counts) return;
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
