// Rewarded videos of both networks: a video watched for the shop pays 5
// diamonds with one toast, one watched for the continue resumes the level and
// pays nothing, a skipped or failed one pays nothing.
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "ads/video_ads_controller.h"
#include "ads/video_ads_demo2.h"
#include "ads_fixture.h"
#include "engine/store/preferences.h"
#include "engine/ui/text.h"
#include "game/check_game_end_fail.h"

namespace {

using brickvolley::AdManager;
using brickvolley::GameControll;
using brickvolley::VideoAdsController;
using engine::sdk::AdNetwork;

constexpr const char* kToast = "toast: You received 5 diamonds. Enjoy!";

class RewardedVideos : public testing_support::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        GameControll::levelPlaying = 3;
        Run("start 1\n");
        AdNetwork::settings().videoSeconds = 3.0f;
        AdNetwork::settings().skipAfterSeconds = 1.0f;
    }
    static int Diamonds() { return engine::Preferences::Obscured().GetInt("diamonds"); }
    // The first network's protocol as a caller follows it: a first press only starts loading.
    void StartVideoForTheFirstNetwork(bool forTheContinue) {
        ASSERT_FALSE(Ads().IsRewardedVideoReady());
        Seconds(1.1f);
        ASSERT_TRUE(Ads().IsRewardedVideoReady());
        Ads().isGame = forTheContinue;
        Ads().ShowRewardedVideo(0.0f);
        Frames(2);
        ASSERT_TRUE(AdOnScreen());
    }
};

TEST_F(RewardedVideos, AShopVideoPaysExactlyFiveAndToastsOnce) {
    engine::Preferences::Obscured().SetInt("diamonds", 7);
    StartVideoForTheFirstNetwork(false);
    Seconds(3.2f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Diamonds(), 12);
    EXPECT_EQ(LogLines(kToast), 1);
    EXPECT_FALSE(Ads().isCompletedRewardedVideo) << "true at the reward, false again when it closed";
    EXPECT_EQ(Ads().rewardBasedVideo->state(), engine::sdk::AdHandle::State::Loading) << "the next one is asked for";
    // The return from a shop video makes its attempt (held back by the pacing here).
    EXPECT_EQ(Ads().interstitialRequests, 1);
}

TEST_F(RewardedVideos, ASkippedVideoPaysNothing) {
    StartVideoForTheFirstNetwork(false);
    Seconds(1.2f);
    Run("ad skip\nwait 0.2\n");
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(LogLines(kToast), 0);
}

TEST_F(RewardedVideos, AContinueVideoResumesTheLevelAndPaysNothing) {
    Game().panelContinue->SetActive(true);
    GameControll::finishAdsVideo = true;
    StartVideoForTheFirstNetwork(true);
    Run("ad close\nwait 0.2\n");
    EXPECT_EQ(brickvolley::CheckGameEndFail::checkWatchedVideos, 1);
    EXPECT_FALSE(Game().panelContinue->activeSelf());
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(LogLines(kToast), 0);
    EXPECT_EQ(Ads().interstitialRequests, 0) << "the return from a continue video makes no attempt";
    Run("wait 6\nfocus off\nfocus on\n");
    EXPECT_EQ(Ads().interstitialRequests, 1) << "the next return does";
}

TEST_F(RewardedVideos, TheShowRoutineWaitsItsDelayInRealTimeAndAsksForAVideoWhenNoneIsLoaded) {
    engine::Time::SetTimeScale(0.0f);
    Ads().ShowRewardedVideo(1.0f);
    Seconds(1.1f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Calls("rewarded:load"), 1) << "nothing was loaded, so one is asked for";
    Seconds(1.0f);
    Ads().ShowRewardedVideo(0.5f);
    Seconds(0.6f);
    EXPECT_TRUE(AdOnScreen()) << "the delay ran on real time while the game was paused";
}

// ---- the second network -----------------------------------------------------------------------

TEST_F(RewardedVideos, TheSecondNetworkIsStartedByTheFacadeAndPaysAFinishedVideo) {
    Ads().whichPlatform = 2;
    EXPECT_FALSE(VideoAdsController::IsReady());
    Seconds(4.0f);  // started 2.5 s after the facade, filled after the network delay
    ASSERT_TRUE(VideoAdsController::IsReady());
    EXPECT_EQ(engine::sdk::VideoAds::gameId(), "3958217");
    Ads().isGame = false;
    VideoAdsController::videoAdsController->ShowAd("");
    EXPECT_EQ(LogLines("ad sdk: video:show rewardedVideo"), 1) << "the empty name is the default placement";
    Seconds(3.3f);
    EXPECT_EQ(LogLines("Ad Finished. Rewarding player..."), 1);
    EXPECT_EQ(Diamonds(), 5);
    EXPECT_EQ(LogLines(kToast), 1);
}

TEST_F(RewardedVideos, TheSecondNetworkPaysNothingForASkippedOrFailedVideo) {
    Seconds(4.0f);
    ASSERT_TRUE(VideoAdsController::IsReady());
    VideoAdsController::videoAdsController->ShowAd(std::nullopt);
    Seconds(1.2f);
    Run("ad skip\nwait 1.2\n");
    EXPECT_EQ(LogLines("Ad skipped. Son, I am dissapointed in you"), 1);
    ASSERT_TRUE(VideoAdsController::IsReady());
    Run("ads fail show\n");
    VideoAdsController::videoAdsController->ShowAd("");
    Frames(1);
    EXPECT_EQ(LogLines("I swear this has never happened to me before"), 1);
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(LogLines(kToast), 0);
}

TEST_F(RewardedVideos, WithoutAReadyVideoTheSecondNetworkShowsNothing) {
    Run("ads fill off\nwait 4\n");
    EXPECT_TRUE(engine::sdk::VideoAds::isInitialized());
    VideoAdsController::videoAdsController->ShowAd("");
    Frames(2);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Calls("video:show"), 0);
}

using VideoDemo = testing_support::AdsTest;

TEST_F(VideoDemo, AFinishedVideoAddsItsCoinsToTheLabel) {
    engine::GameObject& object = engine::GameObject::Create("demo");
    engine::GameObject& label = engine::GameObject::Create("coins", &object);
    auto& text = label.AddComponent<engine::Text>();
    auto& demo = object.AddComponent<brickvolley::VideoAdsDemo2>();
    demo.coinTxt = &text;
    EXPECT_TRUE(engine::sdk::VideoAds::testMode()) << "the demo starts the network in test mode";
    AdNetwork::settings().videoSeconds = 1.0f;
    demo.ShowAds();
    Seconds(2.5f);
    EXPECT_EQ(demo.coins, 5);
    EXPECT_EQ(text.text, "5");
}

}  // namespace
