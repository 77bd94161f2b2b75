/*
 * Wraps a banner, an interstitial and a rewarded video, and turns the SDK's events into flags that
 * the show calls consult. Each banner or interstitial request makes a new SDK object and
 * subscribes to it; the load event sets the loaded flag, and until then a show call does nothing.
 * Two events go back out to the facade: a loaded banner asks to be shown, a closed interstitial
 * asks for the next one. The banner and interstitial flags are static and so outlive a wrapper,
 * while the SDK objects are held per instance.
 */
#include "ads/google_ads2.h"

#include "ads/tq_ad_manager2.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace brickvolley {

using engine::sdk::AdRequest;

GoogleAds2::GoogleAds2() {
    if (!isInited) {
        // A new wrapper holds no ads yet. An isInterstitialLoaded left true by an earlier one
        // would make RequestInterstitial return without loading anything.
        isbannerLoaded = false;
        isbannerOnShow = false;
        isInterstitialLoaded = false;
        isShowOnLoaded = false;
    }
}

GoogleAds2::~GoogleAds2() {
    // The rewarded-video object outlives the wrapper; its handlers must not.
    if (rewardBasedVideo && handleRewardedVideoSet) {
        // The indices follow the order in which RequestRewardBasedVideo fills the list, from 0 for
        // loaded to 6 for leaving the application; a handler added or moved there must be matched
        // here. handleRewardedVideoSet turns true only after the list is filled.
        rewardBasedVideo->OnAdLoaded.Remove(videoTokens_.at(0));
        rewardBasedVideo->OnAdFailedToLoad.Remove(videoTokens_.at(1));
        rewardBasedVideo->OnAdOpening.Remove(videoTokens_.at(2));
        rewardBasedVideo->OnAdStarted.Remove(videoTokens_.at(3));
        rewardBasedVideo->OnAdRewarded.Remove(videoTokens_.at(4));
        rewardBasedVideo->OnAdClosed.Remove(videoTokens_.at(5));
        rewardBasedVideo->OnAdLeavingApplication.Remove(videoTokens_.at(6));
    }
}

void GoogleAds2::ResetStatics() {
    isbannerLoaded = isbannerOnShow = isShowOnLoaded = isInterstitialLoaded = false;
    isReloadBanner = isReloadIntertitial = false;
}

// ---- banner -----------------------------------------------------------------------

void GoogleAds2::RequestBanner(engine::sdk::AdPosition position) {
    // The previous banner is replaced, not destroyed.
    banner = std::make_shared<engine::sdk::BannerView>(_bannerId, engine::sdk::AdSize::Banner(), position);
    banner->LoadAd(AdRequest{});
    banner->OnAdFailedToLoad.Add([this](const std::string& message) { HandleOnBannerAdFailedToLoad(message); });
    banner->OnAdLoaded.Add([this] { HandleOnBannerAdLoaded(); });
    banner->OnAdOpening.Add([this] { HandleOnBannerAdOpening(); });
}

void GoogleAds2::HandleOnBannerAdLoaded() {
    // Set before the facade is called, because ShowBanner does nothing while this flag is false.
    isbannerLoaded = true;
    if (!isShowOnLoaded && banner) banner->Hide();
    // The facade shows it again at once: every banner is on screen as soon as it has loaded.
    if (TQ_AdManager2* facade = TQ_AdManager2::ads.get()) facade->ShowBanner();
}

void GoogleAds2::ShowBanner() {
    // A call before the load is not remembered: isShowOnLoaded stays as it was.
    if (!isbannerLoaded) return;
    isShowOnLoaded = true;
    if (banner) banner->Show();
}

void GoogleAds2::HideBanner() {
    isShowOnLoaded = false;
    if (banner) banner->Hide();
}

void GoogleAds2::DestroyBanner() {
    isbannerLoaded = false;
    isShowOnLoaded = false;
    if (banner) banner->Destroy();
}

void GoogleAds2::HandleOnBannerAdFailedToLoad(const std::string&) {
    engine::log::Info("Banner_OnAdFailedToLoad");
    DestroyBanner();
    // Records the failure only; no new load starts here.
    if (!isReloadBanner) isReloadBanner = true;
}

void GoogleAds2::HandleOnBannerAdOpening() { isbannerOnShow = true; }

// ---- interstitial -------------------------------------------------------------------

void GoogleAds2::RequestInterstitial() {
    // Only a loaded interstitial stops a request; one still loading is replaced by the new object.
    if (isInterstitialLoaded) return;
    interstitial = std::make_shared<engine::sdk::InterstitialAd>(_interstitialId);
    interstitial->LoadAd(AdRequest{});
    interstitial->OnAdClosed.Add([this] { HandleOnInterstitialClosed(); });
    interstitial->OnAdFailedToLoad.Add([this](const std::string& message) { HandleOnInterstitialFailedToLoad(message); });
    interstitial->OnAdOpening.Add([this] { HandleOnInterstitialOpening(); });
    interstitial->OnAdLoaded.Add([this] { HandleOnInterstitialLoaded(); });
}

void GoogleAds2::HandleOnInterstitialLoaded() { isInterstitialLoaded = true; }

void GoogleAds2::HandleOnInterstitialFailedToLoad(const std::string&) {
    isInterstitialLoaded = false;
    if (!isReloadIntertitial) isReloadIntertitial = true;
}

void GoogleAds2::ShowInterstitial() {
    // The flag is shared by the process and the pointer is this wrapper's own, so both are tested.
    if (!isInterstitialLoaded || !interstitial) return;
    interstitial->Show();
    isInterstitialLoaded = false;
}

void GoogleAds2::HandleOnInterstitialOpening() {
    // The game stands still while the ad covers it.
    timeScaleBeforeInterstitial_ = engine::Time::timeScale();
    // The old scale has to be saved before this: saved afterwards it would be 0, and the game
    // would stay frozen when the ad closes. A game running at 1 goes 1, 0, 1; a paused one stays
    // at 0 throughout.
    engine::Time::SetTimeScale(0.0f);
    OnInterstitialOpening.Raise();
}

void GoogleAds2::HandleOnInterstitialClosed() {
    // Time runs again as it ran before the ad: a game paused under the ad stays paused behind its pause panel.
    engine::Time::SetTimeScale(timeScaleBeforeInterstitial_);
    // Has to be false before the facade asks for the next interstitial, or RequestInterstitial
    // would return at once.
    isInterstitialLoaded = false;
    if (TQ_AdManager2* facade = TQ_AdManager2::ads.get()) facade->RequestIntertitial();
}

void GoogleAds2::DestroyInterstitial() {
    if (interstitial) interstitial->Destroy();
}

// ---- rewarded video (nothing uses it) ------------------------------------------------

void GoogleAds2::RequestRewardBasedVideo() {
    if (isVideoLoaded) return;
    rewardBasedVideo = engine::sdk::RewardBasedVideoAd::Instance();
    rewardBasedVideo->LoadAd(AdRequest{}, _videorewardId);
    // The SDK's object is the same one each time, so a second round of subscriptions would run the
    // handlers twice and raise VideoRewarded twice for one video.
    if (handleRewardedVideoSet) return;
    videoTokens_ = {
        rewardBasedVideo->OnAdLoaded.Add([this] { HandleRewardBasedVideoLoaded(); }),
        rewardBasedVideo->OnAdFailedToLoad.Add([this](const std::string& message) { HandleRewardBasedVideoFailedToLoad(message); }),
        rewardBasedVideo->OnAdOpening.Add([this] { HandleRewardBasedVideoOpened(); }),
        rewardBasedVideo->OnAdStarted.Add([this] { HandleRewardBasedVideoStarted(); }),
        rewardBasedVideo->OnAdRewarded.Add([this](const engine::sdk::Reward& reward) { HandleRewardBasedVideoRewarded(reward); }),
        rewardBasedVideo->OnAdClosed.Add([this] { HandleRewardBasedVideoClosed(); }),
        rewardBasedVideo->OnAdLeavingApplication.Add([this] { HandleRewardBasedVideoLeftApplication(); }),
    };
    handleRewardedVideoSet = true;
}

void GoogleAds2::ShowVideo() {
    if (isVideoLoaded && rewardBasedVideo) rewardBasedVideo->Show();
}

void GoogleAds2::HandleRewardBasedVideoLoaded() { isVideoLoaded = true; }

void GoogleAds2::HandleRewardBasedVideoFailedToLoad(const std::string&) {
    isVideoLoaded = false;
    VideoFailedToLoad.Raise();
}

void GoogleAds2::HandleRewardBasedVideoOpened() { VideoOpened.Raise(); }
void GoogleAds2::HandleRewardBasedVideoStarted() { VideoStarted.Raise(); }

void GoogleAds2::HandleRewardBasedVideoRewarded(const engine::sdk::Reward& reward) {
    VideoRewarded.Raise(reward.type, static_cast<float>(reward.amount));
}

void GoogleAds2::HandleRewardBasedVideoClosed() {
    // Cleared first, as RequestRewardBasedVideo returns early while a video counts as loaded.
    isVideoLoaded = false;
    RequestRewardBasedVideo();
}

void GoogleAds2::HandleRewardBasedVideoLeftApplication() {}

// ---- native ads (none are ever requested) -----------------------------------------------

void GoogleAds2::RequestNativeAds(engine::sdk::AdPosition) {}
void GoogleAds2::ShowNativeAds() {}
void GoogleAds2::CleanNativeAds() {}

void GoogleAds2::HandleOnNativeAdLoaded() {
    isNativeAdLoaded = true;
    engine::log::Info("Ad loaded");
}

void GoogleAds2::HandleOnNativeAdFailedToLoad(const std::string& message) {
    isNativeAdLoaded = false;
    engine::log::Info("Ad failed to load: " + message);
}

}  // namespace brickvolley
