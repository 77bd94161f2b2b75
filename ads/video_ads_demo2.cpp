/*
 * Runs the second video network in test mode and counts coins for finished videos. ShowAds waits
 * in a routine for a video, while ShowAd tries once and gives up; both attach the handler built by
 * Options, which leads the result back to HandleShowResult on this object.
 */
#include "ads/video_ads_demo2.h"

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"

namespace brickvolley {

using engine::sdk::VideoAds;

void VideoAdsDemo2::Awake() { VideoAds::Initialize(ANDROID_GAME_ID, true); }

engine::sdk::VideoAds::ShowOptions VideoAdsDemo2::Options() {
    // The result can arrive after the object is gone, so the callback holds a handle and drops the
    // result when it no longer resolves.
    engine::Handle<VideoAdsDemo2> self = this;
    return {[self](VideoAds::ShowResult result) {
        if (VideoAdsDemo2* demo = self.get()) demo->HandleShowResult(result);
    }};
}

void VideoAdsDemo2::ShowAds() { StartRoutine(ShowWhenReady("")); }

// The name is taken by value because the routine outlives the call that starts it; a reference to
// the caller's temporary would dangle after the first wait.
engine::Routine VideoAdsDemo2::ShowWhenReady(std::string placement) {
    while (!VideoAds::IsReady(placement)) co_await engine::NextFrame();
    if (VideoAds::IsReady(placement)) VideoAds::Show(placement, Options());
}

void VideoAdsDemo2::ShowAd(const std::optional<std::string>& zone) {
    const std::optional<std::string> placement = zone && zone->empty() ? std::nullopt : zone;
    if (VideoAds::IsReady(placement)) VideoAds::Show(placement, Options());
}

engine::Routine VideoAdsDemo2::ShowAdWhenReady() {
    while (!VideoAds::IsReady()) co_await engine::NextFrame();
    // No options are passed, so a video shown this way adds no coins.
    VideoAds::Show();
}

engine::Routine VideoAdsDemo2::WaitForAd() {
    // The scale found at the start is put back at the end, so a game already slowed to 0.5 returns
    // to 0.5 and not to 1.
    const float timeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
    while (VideoAds::isShowing()) co_await engine::NextFrame();
    engine::Time::SetTimeScale(timeScale);
}

void VideoAdsDemo2::HandleShowResult(VideoAds::ShowResult result) {
    switch (result) {
        case VideoAds::ShowResult::Finished:
            engine::log::Info("Ad Finished. Rewarding player...");
            // With the defaults, two finished videos take the count from 0 to 5 and then to 10;
            // without a label the coins are still counted.
            coins += coinsBonus;
            if (coinTxt != nullptr) coinTxt->text = std::to_string(coins);
            break;
        case VideoAds::ShowResult::Skipped: engine::log::Info("Ad skipped. Son, I am dissapointed in you"); break;
        case VideoAds::ShowResult::Failed: engine::log::Info("I swear this has never happened to me before"); break;
    }
}

}  // namespace brickvolley
