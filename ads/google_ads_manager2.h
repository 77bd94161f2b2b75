// The component the facade reaches the banner and interstitial SDK through.
// It does nothing until the facade's first request initialises it; then it
// picks, once for the whole run, which of the two configured ad sources
// supplies the banner and interstitial units, and forwards to its GoogleAds2.
#pragma once

#include <memory>
#include <string>

#include "ads/google_ads2.h"
#include "engine/core/component.h"
#include "engine/sdk/ad_screen.h"

namespace brickvolley {

class GoogleAdsManager2 : public engine::Component {
public:
    // Editor-set unit identifiers; never read.
    std::string AndroidBannerId;
    std::string AndroidIntersttitialId;
    std::string AndroidVideoRewardId;
    std::string AndroidNativeAdsId;
    std::string IOSBannerId;
    std::string IOSIntersttitialId;
    std::string IOSVideoRewardId;
    std::string IOSNativeAdsId;
    /// The wrapper object, absent until InitAdmob.
    std::unique_ptr<GoogleAds2> googleAds;
    engine::sdk::AdPosition BannerPosition = engine::sdk::AdPosition::Bottom;
    /// Never used.
    engine::sdk::AdPosition NativeAdPosition = engine::sdk::AdPosition::Bottom;

    /// True once InitAdmob has run in this run of the game.
    static inline bool isInitGoogleAdmob = false;
    /// The source the unit pair came from: "admob" or "richadx" (empty before InitAdmob), for dumps.
    static inline std::string pickedSource;

    /// Creates the wrapper and picks the unit pair; effective once per run.
    void InitAdmob();

    // Each of these needs InitAdmob to have run; before it they throw, as the wrapper is missing.
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    void RequestVideoReward();
    void ShowVideoReward();
    bool IsVideoRewardLoaded();
    bool IsNativeAdsLoaded();
    void RequestNativeAds();
    void ShowNativeAds();

    void VideoRewardCompleted(const std::string& type, float amount);
    void Interstitial_OnAdClosed();
    void Interstitial_OnAdOpening();
    void Googleads_OnInterstitialOpening();
    void Googleads_VideoFailedToLoad();

private:
    GoogleAds2& Wrapper();
};

}  // namespace brickvolley
