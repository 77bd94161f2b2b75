// The facade that lives for the whole run: at start it asks, through the
// wrapper, for a second banner and a second interstitial with the units the
// remote settings name, shows that banner once it has loaded, initialises the
// second video-ad network, and offers the connectivity test and the store
// link the rating window uses.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class GoogleAdsManager2;

class TQ_AdManager2 : public engine::Component {
public:
    enum TypeAd : std::int32_t { NONE = 0, ADMOB = 1, FAN = 2 };

    /// The facade of the run; a later one destroys itself.
    static inline engine::Handle<TQ_AdManager2> ads;

    GoogleAdsManager2* googleAdsManager2 = nullptr;
    /// Declared, never read.
    float DelayToShowInterstitial = 0.0f;
    TypeAd bannerType = NONE;
    TypeAd intertitialType = NONE;
    /// Real time of this facade's last interstitial attempt that passed the pacing test.
    float timeStamp = 0.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static bool IsInternetConnection();
    /// This app's page in the app store.
    static std::string GetRateLink();
    /// Opens GetRateLink with the system's handler for addresses.
    static void Rate();

    void RequestAds();
    void RequestBanner();
    void RequestIntertitial();
    void ShowBanner();
    /// The remote settings say no banner: takes down the banner asked for before they arrived (a first run,
    /// with nothing cached, asks with the defaults).
    void BannerSwitchedOff();
    void ShowIntertitial();

    static bool IsInterstitialLoaded();
    static bool IsBannerShowOnLoaded();

    // Guarded: an error of the wrapper is written to the debug log.
    static void RequestAdmobBanner();
    static void ShowAdmobBanner();
    static void HideAdmobBanner();
    static void DestroyAdmobBanner();
    static void RequestAdmobInterstitial();
    static void ShowAdmobInterstitial();

    // Unguarded forwarders; nothing calls them.
    static void RequestRewardedVideo();
    static void ShowRewardedVideo();
    static bool IsRewardedVideoLoaded();
    static void RequestNativeAds();
    static bool IsNativeAdsLoaded();
    static void ShowNativeAds();
    static void HideAllBanner();

private:
    void InitializeVideoAdsLater();
};

}  // namespace brickvolley
