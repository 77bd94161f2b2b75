// The reward's toast as a player meets it: two shop videos watched one after
// the other give two short toasts with the same text, each made on the UI thread.
#include "tests/ads/ads_fixture.h"

#include "engine/sdk/ad_network.h"
#include "engine/ui/notice_overlay.h"
#include "flow/shop.h"
#include "ads/ad_manager.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/os/toast.h"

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

namespace {

constexpr const char* kReward = "You received 5 diamonds. Enjoy!";

TEST_F(RewardToasts, AToastWaitsWhileAnAdCoversTheGameAndThenShowsItsWholeTime) {
    brickvolley::GameControll::levelPlaying = 3;
    Run("remote display_home_ads false\nstart 1\nwait 6\n");
    Ads().ShowInterstitial();
    Run("frames 1\n");
    ASSERT_TRUE(AdOnScreen());
    brickvolley::AdManager::PayRewardedVideo();
    Run("wait 4\n");
    EXPECT_EQ(engine::Toast::Shown().size(), 1u) << "made on the UI thread";
    EXPECT_EQ(engine::NoticeOverlay::Current(), std::nullopt) << "but not shown under the ad";
    Run("ad close\nframes 1\n");
    EXPECT_EQ(engine::NoticeOverlay::Current(), std::optional<std::string>(kReward));
    Run("wait 2\n");
    EXPECT_EQ(engine::NoticeOverlay::Current(), std::optional<std::string>(kReward)) << "for its whole time";
    Run("wait 0.6\n");
    EXPECT_EQ(engine::NoticeOverlay::Current(), std::nullopt);
}

TEST_F(RewardToasts, AToastAskedForJustBeforeASceneChangeIsStillShown) {
    Run("remote display_home_ads false\nstart 1\n");
    // The reward comes in a frame (the network's callback) whose end loads the menu: the toast's second step
    // runs in the menu's first frame, its component gone with the level.
    engine::MainThread::Post([] {
        brickvolley::AdManager::PayRewardedVideo();
        engine::SceneManager::LoadScene(2);
    });
    Run("frames 3\ndump\n");
    EXPECT_EQ(dumps.back()["scene"], 2);
    ASSERT_EQ(engine::Toast::Shown().size(), 1u);
    EXPECT_EQ(engine::Toast::Shown()[0].text(), kReward);
    EXPECT_EQ(engine::NoticeOverlay::Current(), std::optional<std::string>(kReward));
    EXPECT_EQ(dumps.back()["diamonds"], 5);
}

}  // namespace
