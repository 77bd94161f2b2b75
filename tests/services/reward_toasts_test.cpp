// The reward's toast as a player meets it: two shop videos watched one after
// the other give two short toasts with the same text, each made on the UI thread.
#include "tests/ads/ads_fixture.h"

#include "engine/sdk/ad_network.h"
#include "engine/ui/notice_overlay.h"
#include "flow/shop.h"

namespace {

using RewardToasts = testing_support::AdsTest;

TEST_F(RewardToasts, TwoRewardsInQuickSuccessionGiveTwoToastsWithTheSameText) {
    Run("remote display_home_ads false\nstart 1\n");
    engine::sdk::AdNetwork::settings().videoSeconds = 1.0f;
    brickvolley::Shop::instance->OpenShop();
    // The video asked for at start, and the next one asked for as the first closes: each press plays one.
    for (int video = 0; video < 2; ++video) {
        Run("wait 1.1\nclick Shop.WatchAdsForDiamonds\nframes 2\n");
        ASSERT_TRUE(AdOnScreen()) << video;
        Run("wait 1.2\n");
    }
    Run("dump\n");
    const nlohmann::json shown = dumps.back()["toasts"]["shown"];
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["text"], "You received 5 diamonds. Enjoy!");
    EXPECT_EQ(shown[1]["text"], "You received 5 diamonds. Enjoy!");
    EXPECT_EQ(shown[1]["duration"], "short");
    EXPECT_EQ(LogLines("Running on UI thread"), 2);
    EXPECT_EQ(dumps.back()["diamonds"], 10);
    // Drawn over the game by the engine's notice overlay, the second after the first.
    EXPECT_EQ(engine::NoticeOverlay::Current(), std::optional<std::string>("You received 5 diamonds. Enjoy!"));
}

}  // namespace
