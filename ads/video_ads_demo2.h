// A stand-alone demonstration of the second video-ad network: a button shows
// a video and a finished one adds coins to a label. No scene of the game
// carries it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ads/ad_ids.h"
#include "engine/core/component.h"
#include "engine/sdk/video_ads.h"

namespace engine {
class Text;
}

namespace brickvolley {

class VideoAdsDemo2 : public engine::Component {
public:
    std::string ANDROID_GAME_ID = ad_ids::kVideoGameId;
    /// Never read.
    std::string IOS_GAME_ID;
    std::int32_t coins = 0;
    std::int32_t coinsBonus = 5;
    engine::Text* coinTxt = nullptr;

    /// Starts the second network in test mode.
    void Awake() override;

    /// For a button: waits until the empty placement name is ready, then shows it.
    void ShowAds();
    void ShowAd(const std::optional<std::string>& zone);
    engine::Routine ShowAdWhenReady();
    engine::Routine WaitForAd();
    void HandleShowResult(engine::sdk::VideoAds::ShowResult result);

private:
    engine::Routine ShowWhenReady(std::string placement);
    engine::sdk::VideoAds::ShowOptions Options();
};

}  // namespace brickvolley
