/*
 * Requests and shows the second banner and interstitial, and starts the video ads, as the remote
 * switches allow. Requests pass from the registered facade through its GoogleAdsManager2 to
 * GoogleAds2, whose process-wide flags tell this code what is loaded. Start makes a first round of
 * requests and schedules a second, which skips what has loaded by then. InitAdmob has to run
 * before a request is forwarded, so both request methods call it first. Failures in the banner and
 * interstitial calls are logged; those in the rewarded-video and native-ad calls reach the caller.
 */
#include "ads/tq_ad_manager2.h"

#include <exception>
#include <functional>
#include <stdexcept>

#include "ads/ad_ids.h"
#include "ads/google_ads_manager2.h"
#include "ads/remote_settings_handler.h"
#include "ads/video_ads_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/os/link_opener.h"
#include "engine/os/network.h"

namespace brickvolley {
namespace {

// A value of the registered holder, or the holder's default when there is none.
template <typename T>
T Remote(T RemoteSettingsHandler::*field, T defaultValue) {
    // T is deduced from both arguments, so the default needs the field's exact type: 5.0f fits a
    // float field, a plain 5 would not compile.
    const RemoteSettingsHandler* remote = RemoteSettingsHandler::remoteSettingsHandler.get();
    return remote != nullptr ? remote->*field : defaultValue;
}

GoogleAdsManager2& Wrapper() {
    // Looks the facade up through the static handle, not through the object being called, so every
    // forwarded call ends at the registered facade's wrapper.
    TQ_AdManager2* facade = TQ_AdManager2::ads.get();
    if (facade == nullptr || facade->googleAdsManager2 == nullptr) {
        throw std::logic_error("TQ_AdManager2: no ad wrapper is wired");
    }
    return *facade->googleAdsManager2;
}

void Guarded(const char* what, const std::function<void()>& call) {
    try {
        // The name passed in goes into the log line, so a failed call can be traced to its method.
        call();
    } catch (const std::exception& error) {
        engine::log::Error(std::string("TQ_AdManager2.") + what + ": " + error.what());
    }
}

// A delayed call of the tweening facility on this facade, dropped if the facade is gone by then.
void Later(TQ_AdManager2& facade, float seconds, void (TQ_AdManager2::*step)()) {
    engine::Handle<TQ_AdManager2> self = &facade;
    engine::Tweens::DelayedCall(seconds, [self, step] {
        if (TQ_AdManager2* live = self.get()) (live->*step)();
    });
}

}  // namespace

void TQ_AdManager2::Awake() {
    if (ads && ads.get() != this) {
        // Destroys the duplicate's whole game object, not just this component; returning here
        // keeps the first facade registered.
        engine::Destroy(gameObject());
        return;
    }
    ads = this;
    engine::DontDestroyOnLoad(gameObject());
}

void TQ_AdManager2::Start() {
    // A later facade is on its way out; the start sequence runs once per run.
    if (ads.get() != this) return;
    RequestBanner();
    RequestIntertitial();
    // Counted from Start, RequestAds runs at about 0.5 s, the repeated interstitial request at
    // about 1 s if a network is reachable, and the video start at about 2.5 s.
    Later(*this, 0.5f, &TQ_AdManager2::RequestAds);
}

void TQ_AdManager2::OnDestroy() {
    if (ads.get() == this) ads = nullptr;
}

bool TQ_AdManager2::IsInternetConnection() { return engine::Network::IsReachable(); }

std::string TQ_AdManager2::GetRateLink() {
    return std::string(ad_ids::kStoreDetailsAddress) + "?id=" + ad_ids::kPackageId;
}

void TQ_AdManager2::Rate() { engine::LinkOpener::Open(GetRateLink()); }

void TQ_AdManager2::RequestAds() {
    if (IsInternetConnection()) {
        RequestBanner();
        Later(*this, 0.5f, &TQ_AdManager2::RequestIntertitial);
    }
    // Outside the network test on purpose of order: the video start is scheduled offline as well.
    Later(*this, 2.0f, &TQ_AdManager2::InitializeVideoAdsLater);
}

void TQ_AdManager2::InitializeVideoAdsLater() {
    // The switch is read when the delayed call fires, so a remote value that arrives during the
    // wait still counts.
    if (!Remote(&RemoteSettingsHandler::display_video_ads, true)) return;
    if (VideoAdsController* videos = VideoAdsController::videoAdsController.get()) videos->InitializeVideoAds();
}

void TQ_AdManager2::RequestBanner() {
    // Without a registered holder the banner counts as switched off, unlike interstitials and
    // videos, which default to on.
    if (!Remote(&RemoteSettingsHandler::display_banner_ads, false)) return;
    if (bannerType == ADMOB && GoogleAds2::isbannerLoaded) return;
    // Set before the banner has loaded, so BannerSwitchedOff can also remove one that is still on
    // its way.
    bannerType = ADMOB;
    if (googleAdsManager2 != nullptr) googleAdsManager2->InitAdmob();
    RequestAdmobBanner();
}

void TQ_AdManager2::RequestIntertitial() {
    if (!Remote(&RemoteSettingsHandler::display_interstitial_ads, true) || !IsInternetConnection()) return;
    // A loaded interstitial is kept until it is shown; requesting again would gain nothing.
    if (IsInterstitialLoaded()) return;
    if (googleAdsManager2 != nullptr) googleAdsManager2->InitAdmob();
    intertitialType = ADMOB;
    RequestAdmobInterstitial();
}

void TQ_AdManager2::ShowBanner() {
    if (GoogleAds2::isbannerLoaded) ShowAdmobBanner();
}

void TQ_AdManager2::BannerSwitchedOff() {
    if (bannerType != ADMOB) return;
    // Back to NONE, so further updates with the switch off return at once, and a later
    // RequestBanner is not stopped by its loaded test.
    bannerType = NONE;
    DestroyAdmobBanner();
}

void TQ_AdManager2::ShowIntertitial() {
    const float now = engine::Time::realtimeSinceStartup();
    if (now - timeStamp < Remote(&RemoteSettingsHandler::delay_interstital_time, 5.0f)) return;
    // Written before the loaded test, so an attempt with nothing to show also uses up the delay.
    // With a delay of 5 and the last attempt at 60 s, a call at 65 passes and sets 65, and one at
    // 68 is refused.
    timeStamp = now;
    if (IsInterstitialLoaded()) ShowAdmobInterstitial();
}

bool TQ_AdManager2::IsInterstitialLoaded() { return GoogleAds2::isInterstitialLoaded; }
bool TQ_AdManager2::IsBannerShowOnLoaded() { return GoogleAds2::isbannerOnShow; }

void TQ_AdManager2::RequestAdmobBanner() {
    // Cleared outside the guarded call, so the flag is reset even when the wrapper is missing and
    // the request fails.
    GoogleAds2::isReloadBanner = false;
    Guarded("RequestAdmobBanner", [] { Wrapper().RequestBanner(); });
}

void TQ_AdManager2::ShowAdmobBanner() {
    Guarded("ShowAdmobBanner", [] { Wrapper().ShowBanner(); });
}

void TQ_AdManager2::HideAdmobBanner() {
    Guarded("HideAdmobBanner", [] { Wrapper().HideBanner(); });
}

void TQ_AdManager2::DestroyAdmobBanner() {
    Guarded("DestroyAdmobBanner", [] { Wrapper().DestroyBanner(); });
}

void TQ_AdManager2::RequestAdmobInterstitial() {
    GoogleAds2::isReloadIntertitial = false;
    Guarded("RequestAdmobInterstitial", [] { Wrapper().RequestInterstitial(); });
}

void TQ_AdManager2::ShowAdmobInterstitial() {
    Guarded("ShowAdmobInterstitial", [] { Wrapper().ShowInterstitial(); });
}

// This call and the other rewarded-video and native-ad calls below are not wrapped in Guarded:
// with no wrapper wired, the logic_error from Wrapper goes to the caller.
void TQ_AdManager2::RequestRewardedVideo() { Wrapper().RequestVideoReward(); }
void TQ_AdManager2::ShowRewardedVideo() { Wrapper().ShowVideoReward(); }
bool TQ_AdManager2::IsRewardedVideoLoaded() { return Wrapper().IsVideoRewardLoaded(); }
void TQ_AdManager2::RequestNativeAds() { Wrapper().RequestNativeAds(); }
bool TQ_AdManager2::IsNativeAdsLoaded() { return Wrapper().IsNativeAdsLoaded(); }
void TQ_AdManager2::ShowNativeAds() { Wrapper().ShowNativeAds(); }
void TQ_AdManager2::HideAllBanner() {}

}  // namespace brickvolley
