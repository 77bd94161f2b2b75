// Ad scheduling. The banner, interstitial and rewarded-video requests are
// logged and counted until the ad networks are wired in.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace brickvolley {

class AdManager : public engine::Component {
public:
    static inline engine::Handle<AdManager> instance;

    /// Which network plays rewarded videos: 1 this manager's, 2 the second video network's.
    std::int32_t whichPlatform = 1;
    /// Who asked for the running rewarded video: true the continue offer, false the shop.
    bool isGame = false;

    void Awake() override;
    void OnDestroy() override;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    /// True when the device can reach the network.
    bool isInternetAvailable() const;
    /// True when a rewarded video is loaded; otherwise asks for one and answers false.
    bool IsRewardedVideoReady();
    /// Starts CRShowRewardedVideoAd on this manager.
    void ShowRewardedVideo(float delay);
    /// Waits `delay` seconds of real time, then shows the rewarded video if one is loaded.
    engine::Routine CRShowRewardedVideoAd(float delay);

    int bannerRequests = 0;
    int interstitialRequests = 0;
    int rewardedVideoChecks = 0;
    int rewardedVideoShows = 0;
};

}  // namespace brickvolley
