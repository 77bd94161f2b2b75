// The wrapper object through which TQ_AdManager2 reaches the banner and
// interstitial SDK for its second banner and interstitial: process-wide
// loaded flags, the game's time stopped while its interstitial is on screen,
// and calls back into the facade when a banner has loaded and when an
// interstitial has closed. Its rewarded-video path and native-ad stubs are
// there for completeness; nothing uses them.
#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/sdk/mobile_ads.h"

namespace brickvolley {

class GoogleAds2 {
public:
    engine::Event<> OnAdFailedToLoad;
    engine::Event<> OnInterstitialAdFailedToLoad;
    engine::Event<> OnInterstitialClosed;
    engine::Event<> OnInterstitialOpening;
    engine::Event<> VideoFailedToLoad;
    engine::Event<const std::string&, float> VideoRewarded;
    engine::Event<> VideoStarted;
    engine::Event<> VideoOpened;

    // Write-only properties of the unit identifiers.
    void BannerId(const std::string& id) { _bannerId = id; }
    void InterstitialId(const std::string& id) { _interstitialId = id; }
    void VideoRewardId(const std::string& id) { _videorewardId = id; }
    void NativeAdsId(const std::string& id) { _nativeAdsId = id; }
    /// The units in use, for dumps.
    const std::string& bannerIdInUse() const { return _bannerId; }
    const std::string& interstitialIdInUse() const { return _interstitialId; }

    std::shared_ptr<engine::sdk::BannerView> banner;
    std::shared_ptr<engine::sdk::InterstitialAd> interstitial;
    std::shared_ptr<engine::sdk::RewardBasedVideoAd> rewardBasedVideo;
    static inline bool isbannerLoaded = false;
    static inline bool isbannerOnShow = false;
    static inline bool isShowOnLoaded = false;
    static inline bool isInterstitialLoaded = false;
    bool isVideoLoaded = false;
    bool isNativeAdLoaded = false;
    static inline bool isReloadBanner = false;
    static inline bool isReloadIntertitial = false;
    /// Never set, so every construction resets the four banner and interstitial flags.
    static inline bool isInited = false;
    bool handleRewardedVideoSet = false;
    bool handleNativeAdsSet = false;

    GoogleAds2();
    ~GoogleAds2();
    GoogleAds2(const GoogleAds2&) = delete;
    GoogleAds2& operator=(const GoogleAds2&) = delete;

    void RequestBanner(engine::sdk::AdPosition position);
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestInterstitial();
    bool IsInterstitialLoaded() const { return isInterstitialLoaded; }
    void ShowInterstitial();
    void DestroyInterstitial();
    void RequestRewardBasedVideo();
    void ShowVideo();
    void RequestNativeAds(engine::sdk::AdPosition position);
    void ShowNativeAds();
    void CleanNativeAds();

    // SDK event handlers.
    void HandleOnBannerAdLoaded();
    void HandleOnBannerAdFailedToLoad(const std::string& message);
    void HandleOnBannerAdOpening();
    void HandleOnInterstitialLoaded();
    void HandleOnInterstitialFailedToLoad(const std::string& message);
    void HandleOnInterstitialOpening();
    void HandleOnInterstitialClosed();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const engine::sdk::Reward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();
    /// Never subscribed: no native ad is ever requested.
    void HandleOnNativeAdLoaded();
    void HandleOnNativeAdFailedToLoad(const std::string& message);

    /// The four flags a construction resets, and the two reload flags, back to false (a new run).
    static void ResetStatics();

private:
    std::string _bannerId;
    std::string _interstitialId;
    std::string _videorewardId;
    std::string _nativeAdsId;
    // The game's time scale when the interstitial opened, given back when it closes.
    float timeScaleBeforeInterstitial_ = 1.0f;
    std::vector<engine::EventToken> videoTokens_;
};

}  // namespace brickvolley
