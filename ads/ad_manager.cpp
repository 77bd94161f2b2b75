/*
 * Runs the banner, the paced interstitial and the rewarded video for the registered manager. Start
 * initialises the SDK, asks for the first interstitial and video and subscribes to the video's
 * events; after that, each interstitial attempt that passes the pacing tests ends by requesting
 * the next ad. The video's handlers pay the player, start the quiet time that ShowInterstitial
 * respects and load another video. SDK exceptions in Start and in the show and hide calls are
 * logged here and do not reach the game.
 */
#include "ads/ad_manager.h"

#include <exception>

#include "ads/ad_ids.h"
#include "ads/remote_settings_handler.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/os/network.h"
#include "flow/diamond_wallet.h"
#include "game/replay_recorder.h"
#include "game/game_controll.h"
#include "services/show_toast.h"

namespace brickvolley {
namespace {

using engine::sdk::AdRequest;

// Read again at each attempt, so a remote update changes the pacing from the next call on.
float InterstitialDelay() {
    const RemoteSettingsHandler* remote = RemoteSettingsHandler::remoteSettingsHandler.get();
    return remote != nullptr ? remote->delay_interstital_time : 5.0f;
}

// Zero means no quiet time: the elapsed time is then never below it, and the test in
// ShowInterstitial lets the attempt through.
float QuietAfterReward() {
    const RemoteSettingsHandler* remote = RemoteSettingsHandler::remoteSettingsHandler.get();
    return remote != nullptr ? remote->delay_after_reward_time : 0.0f;
}

void LogError(const std::string& where, const std::exception& error) {
    engine::log::Error("AdManager." + where + ": " + error.what());
}

}  // namespace

// A manager that finds another registered leaves rewardBasedVideo null, and Start uses that to
// tell the two apart.
void AdManager::Awake() {
    if (instance) return;
    instance = this;
    rewardBasedVideo = engine::sdk::RewardBasedVideoAd::Instance();
}

void AdManager::Start() {
    try {
        engine::sdk::MobileAds::Initialize(ad_ids::kApplicationId);
        RequestInterstitiall();
        if (!rewardBasedVideo) throw engine::sdk::AdError("no rewarded-video object: this manager is not the registered one");
        // The video object is process-wide and can outlive this manager, so the callbacks hold a
        // handle and do nothing once the manager is gone.
        engine::Handle<AdManager> self = this;
        closedToken_ = rewardBasedVideo->OnAdClosed.Add([self] {
            if (AdManager* manager = self.get()) manager->HandleRewardBasedVideoClosed();
        });
        rewardedToken_ = rewardBasedVideo->OnAdRewarded.Add([self](const engine::sdk::Reward& reward) {
            if (AdManager* manager = self.get()) manager->HandleRewardBasedVideoRewarded(reward);
        });
        // Asked for now, a video is there by the time a player taps for one.
        RequestRewardedVideo();
    } catch (const std::exception& error) {
        LogError("Start", error);
    }
}

void AdManager::OnDestroy() {
    if (rewardBasedVideo) {
        rewardBasedVideo->OnAdClosed.Remove(closedToken_);
        rewardBasedVideo->OnAdRewarded.Remove(rewardedToken_);
    }
    // Without the comparison, a second manager being destroyed would unregister the first.
    if (instance.get() == this) instance = nullptr;
}

void AdManager::ShowInterstitial() {
    // A replay being watched is the player's own run again: no ad breaks into it.
    if (ReplayRecorder::mode() == ReplayRecorder::Mode::Playing) return;
    // Counted after the replay test but before the others: a call during a replay leaves it alone,
    // one stopped by level or pacing adds to it.
    ++interstitialRequests;
    try {
        if (!check_interstitial) {
            RequestInterstitiall();
            return;
        }
        // Returns before timeStamp is written, so calls in levels 1 and 2 do not push back the
        // first attempt in level 3.
        if (GameControll::levelPlaying <= 2) return;
        const float now = engine::Time::realtimeSinceStartup();
        // With a delay of 5 and the last attempt at 100 s, a call at 104 returns and one at 105
        // goes on. timeStamp starts at 0, so the first seconds after launch are covered too.
        if (now - timeStamp < InterstitialDelay()) return;
        // A player who just watched a video or was given a continue is not met by an ad at once.
        if (rewardedAt && now - *rewardedAt < QuietAfterReward()) return;
        // From here on the attempt counts for pacing, shown or not.
        timeStamp = now;
        if (check_interstitial->IsLoaded()) {
            check_interstitial->Show();
            engine::log::Info("showed i");
        }
        check_interstitial->Destroy();
        RequestInterstitiall();
    } catch (const std::exception& error) {
        LogError("ShowInterstitial", error);
    }
}

void AdManager::RequestInterstitiall() {
    check_interstitial = std::make_shared<engine::sdk::InterstitialAd>(interstitialAdId);
    check_interstitial->LoadAd(AdRequest{});
}

void AdManager::ShowBanner() {
    try {
        // The banner is requested once and kept; HideBanner leaves the object in place for the
        // next call here.
        if (!check_banner) RequestBannerr();
        check_banner->Show();
    } catch (const std::exception& error) {
        LogError("ShowBanner", error);
    }
}

void AdManager::RequestBannerr() {
    check_banner = std::make_shared<engine::sdk::BannerView>(bannerAdId, engine::sdk::AdSize::Banner(),
                                                             engine::sdk::AdPosition::Bottom);
    check_banner->LoadAd(AdRequest{});
}

void AdManager::HideBanner() {
    try {
        if (check_banner) check_banner->Hide();
    } catch (const std::exception& error) {
        LogError("HideBanner", error);
    }
}

bool AdManager::IsRewardedVideoReady() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) return true;
    RequestRewardedVideo();
    return false;
}

bool AdManager::IsRewardedVideoLoading() const {
    // While the second video network is chosen the answer is false, even if this manager's own
    // video is loading.
    return whichPlatform == 1 && rewardBasedVideo &&
           rewardBasedVideo->state() == engine::sdk::AdHandle::State::Loading;
}

void AdManager::RequestRewardedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(AdRequest{}, rewardedAdId);
}

void AdManager::ShowRewardedVideo(float delay) { StartRoutine(CRShowRewardedVideoAd(delay)); }

engine::Routine AdManager::CRShowRewardedVideoAd(float delay) {
    // The loaded state is tested after the wait, as it may change in the meantime.
    co_await engine::WaitRealSeconds(delay);
    try {
        if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
            rewardBasedVideo->Show();
        } else {
            RequestRewardedVideo();
        }
    } catch (const std::exception& error) {
        LogError("CRShowRewardedVideoAd", error);
    }
}

bool AdManager::isInternetAvailable() const { return engine::Network::IsReachable(); }

void AdManager::HandleRewardBasedVideoRewarded(const engine::sdk::Reward&) {
    isCompletedRewardedVideo = true;
    PayRewardedVideo();
    RequestRewardedVideo();
}

// Also covers a video closed without a reward: the quiet time starts and a new video is requested
// either way.
void AdManager::HandleRewardBasedVideoClosed() {
    isCompletedRewardedVideo = false;
    HoldInterstitialsAfterReward();
    RequestRewardedVideo();
}

void AdManager::HoldInterstitialsAfterReward() {
    if (AdManager* manager = instance.get()) manager->rewardedAt = engine::Time::realtimeSinceStartup();
}

void AdManager::PayRewardedVideo() {
    const AdManager* manager = instance.get();
    // With no registered manager the payout falls through to the diamonds. The continue branch
    // returns first, so one call never gives both.
    if (manager != nullptr && manager->isGame) {
        if (GameControll* game = GameControll::instane.get()) game->FinishAds();
        return;
    }
    // Saved at once, the shop's balance follows; a balance at the top of the range stops there.
    DiamondWallet::Add(5);
    if (ShowToast* toast = ShowToast::Instance.get()) toast->showToastOnUiThread("You received 5 diamonds. Enjoy!");
}

}  // namespace brickvolley
