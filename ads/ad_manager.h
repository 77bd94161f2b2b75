// The ad manager the rest of the game calls: the banner at the bottom of the
// screen, one interstitial paced by real time and kept away from the first
// two levels, and the rewarded video with its payout (5 diamonds for the
// shop, the continue for the continue offer). It talks to the banner,
// interstitial and rewarded-video SDK directly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/sdk/mobile_ads.h"

namespace brickvolley {

class AdManager : public engine::Component {
public:
    /// The registered manager; a second one never registers.
    static inline engine::Handle<AdManager> instance;
    /// Set when the type is first used; nothing reads them.
    static inline bool cando = true;
    static inline bool cando2 = true;

    /// The interstitial requested or loaded now; replaced after every show attempt.
    std::shared_ptr<engine::sdk::InterstitialAd> check_interstitial;
    /// The bottom banner, made on first use.
    std::shared_ptr<engine::sdk::BannerView> check_banner;
    /// Declared, never used.
    std::shared_ptr<engine::sdk::RewardBasedVideoAd> check_rewarded;
    /// Real time (seconds since start) of the last interstitial attempt that passed the pacing test.
    float timeStamp = 0.0f;
    std::string bannerAdId;
    std::string interstitialAdId;
    std::string rewardedAdId;
    /// Which network plays rewarded videos: 1 this manager's, 2 the second video network's.
    std::int32_t whichPlatform = 1;
    /// Who asked for the running rewarded video: true the continue offer, false the shop.
    bool isGame = false;
    /// The SDK's process-wide rewarded-video object, taken when the manager registers.
    std::shared_ptr<engine::sdk::RewardBasedVideoAd> rewardBasedVideo;
    bool isCompletedRewardedVideo = false;

    /// Interstitial attempts so far (calls of ShowInterstitial, shown or not).
    int interstitialRequests = 0;
    /// Real time of the last rewarded video that closed or continue that was granted, if any: the remote
    /// settings' quiet time after it holds interstitials back.
    std::optional<float> rewardedAt;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// One interstitial attempt under the pacing rule; returns at once.
    void ShowInterstitial();
    void RequestInterstitiall();
    void ShowBanner();
    void RequestBannerr();
    void HideBanner();
    /// True when a rewarded video is loaded; otherwise asks for one and answers false.
    bool IsRewardedVideoReady();
    void RequestRewardedVideo();
    /// Starts CRShowRewardedVideoAd on this manager.
    void ShowRewardedVideo(float delay);
    /// Waits `delay` seconds of real time, then shows the rewarded video if one is loaded (else asks for one).
    engine::Routine CRShowRewardedVideoAd(float delay);
    /// True while the rewarded video this manager plays is on its way from the network.
    bool IsRewardedVideoLoading() const;
    /// True when the device reaches a network (nothing is sent).
    bool isInternetAvailable() const;

    void HandleRewardBasedVideoRewarded(const engine::sdk::Reward& reward);
    void HandleRewardBasedVideoClosed();

    /// What a finished rewarded video pays, by `isGame`: 5 diamonds and a toast, or the continue.
    /// Both video networks pay through it.
    static void PayRewardedVideo();
    /// A rewarded video has closed or a continue was granted: starts the quiet time of the registered manager.
    static void HoldInterstitialsAfterReward();

private:
    engine::EventToken rewardedToken_ = 0;
    engine::EventToken closedToken_ = 0;
};

}  // namespace brickvolley
