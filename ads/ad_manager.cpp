#include "ads/ad_manager.h"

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

bool AdManager::isInternetAvailable() const { return engine::Network::IsReachable(); }

void AdManager::ShowInterstitial() {
    ++interstitialRequests;
    engine::log::Info("AdManager.ShowInterstitial");
}

}  // namespace brickvolley
