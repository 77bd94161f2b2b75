/*
 * Passes show requests to the engine's video-ad wrapper and turns the result of a show into ad
 * pacing and a reward through AdManager. A static handle points at the controller between its
 * Awake and OnDestroy; the result handler is static and does not use it.
 */
#include "ads/video_ads_controller.h"

#include "ads/ad_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace brickvolley {

using engine::sdk::VideoAds;

void VideoAdsController::Awake() { videoAdsController = this; }

void VideoAdsController::OnDestroy() {
    // A newer controller may already hold the handle when this one goes; the test leaves that one
    // in place.
    if (videoAdsController.get() == this) videoAdsController = nullptr;
}

void VideoAdsController::InitializeVideoAds() { VideoAds::Initialize(ANDROID_GAME_ID, false); }

bool VideoAdsController::IsReady() { return VideoAds::IsReady(); }

void VideoAdsController::ShowAd(const std::optional<std::string>& zone) {
    const std::optional<std::string> placement = zone && zone->empty() ? std::nullopt : zone;
    // The result handler needs nothing of this controller, so a video that ends after a scene change still pays.
    VideoAds::ShowOptions options{&VideoAdsController::HandleShowResult};
    if (VideoAds::IsReady(placement)) VideoAds::Show(placement, options);
}

void VideoAdsController::HandleShowResult(VideoAds::ShowResult result) {
    // A skipped video holds back interstitials as a finished one does, though only a finished one
    // pays.
    if (result != VideoAds::ShowResult::Failed) AdManager::HoldInterstitialsAfterReward();
    switch (result) {
        case VideoAds::ShowResult::Finished:
            engine::log::Info("Ad Finished. Rewarding player...");
            AdManager::PayRewardedVideo();
            break;
        case VideoAds::ShowResult::Skipped: engine::log::Info("Ad skipped. Son, I am dissapointed in you"); break;
        case VideoAds::ShowResult::Failed: engine::log::Info("I swear this has never happened to me before"); break;
    }
}

engine::Routine VideoAdsController::ShowAdWhenReady() {
    while (!VideoAds::IsReady()) co_await engine::NextFrame();
    VideoAds::Show();
}

engine::Routine VideoAdsController::WaitForAd() {
    const float timeScale = engine::Time::timeScale();
    // The old scale is put back afterwards, not 1, so a game that was already paused stays paused.
    engine::Time::SetTimeScale(0.0f);
    while (VideoAds::isShowing()) co_await engine::NextFrame();
    engine::Time::SetTimeScale(timeScale);
}

}  // namespace brickvolley
