#include "ads/ad_manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/os/network.h"

namespace brickvolley {

void AdManager::Awake() {
    if (!instance) instance = this;
}

void AdManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void AdManager::ShowBanner() {
    ++bannerRequests;
    engine::log::Info("AdManager.ShowBanner");
}

void AdManager::HideBanner() { engine::log::Info("AdManager.HideBanner"); }

void AdManager::ShowInterstitial() {
    ++interstitialRequests;
    engine::log::Info("AdManager.ShowInterstitial");
}

bool AdManager::isInternetAvailable() const { return engine::Network::IsReachable(); }

bool AdManager::IsRewardedVideoReady() {
    ++rewardedVideoChecks;
    // No rewarded video is ever loaded until the ad network is wired in.
    engine::log::Info("AdManager.IsRewardedVideoReady: no video loaded");
    return false;
}

void AdManager::ShowRewardedVideo(float delay) { StartRoutine(CRShowRewardedVideoAd(delay)); }

engine::Routine AdManager::CRShowRewardedVideoAd(float delay) {
    co_await engine::WaitRealSeconds(delay);
    ++rewardedVideoShows;
    engine::log::Info("AdManager.CRShowRewardedVideoAd: no video loaded");
}

}  // namespace brickvolley
