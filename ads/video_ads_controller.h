// Plays the second video-ad network's rewarded videos for the shop and the
// continue offer, and pays a finished one by the rewarded-video rule.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/sdk/video_ads.h"

namespace brickvolley {

class VideoAdsController : public engine::Component {
public:
    /// The controller of this scene; the last one created wins.
    static inline engine::Handle<VideoAdsController> videoAdsController;

    /// The second network's game identifier (set by the scene).
    std::string ANDROID_GAME_ID;
    /// Never read.
    std::string IOS_GAME_ID;

    void Awake() override;
    void OnDestroy() override;

    /// Starts the second network, test mode off.
    void InitializeVideoAds();
    /// Whether the second network has a video ready for its default placement.
    static bool IsReady();
    /// Shows a video of placement `zone` (empty or absent: the default placement) when one is ready.
    void ShowAd(const std::optional<std::string>& zone);
    /// Each frame until the default placement is ready, then shows it without options. Nothing starts it.
    engine::Routine ShowAdWhenReady();
    /// Holds the game's time while the network shows an ad. Nothing starts it.
    engine::Routine WaitForAd();

    /// What a show came to: a finished video pays by the rewarded-video rule.
    static void HandleShowResult(engine::sdk::VideoAds::ShowResult result);
};

}  // namespace brickvolley
