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
#include "flow/back_device_game.h"
#include "flow/control_continue.h"
#include "flow/control_endgame.h"
#include "flow/shop.h"
#include "game/check_game_end_fail.h"
#include "tests/game/losing_fixture.h"

namespace {

using brickvolley::AdManager;
using brickvolley::GameControll;
using brickvolley::VideoAdsController;
using engine::sdk::AdNetwork;

// The tests count the log lines that carry this text, so 1 means the reward was announced once and
// 0 that it was not announced. The amount is part of the text, so a different reward has to be
// changed here too.
constexpr const char* kToast = "toast: You received 5 diamonds. Enjoy!";

class RewardedVideos : public testing_support::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        GameControll::levelPlaying = 3;
        // Level 4 has its bricks on the lowest row: the first turn takes them into the danger line.
        testing_support::BricksInRow(levels, 4, 0);
        Run("remote display_home_ads false\nstart 1\n");
        AdNetwork::settings().videoSeconds = 3.0f;
        AdNetwork::settings().skipAfterSeconds = 1.0f;
    }
    static int Diamonds() { return engine::Preferences::Obscured().GetInt("diamonds"); }
    // The shop's video button as the player meets it: the video asked for at start is there, and the first
    // press plays it.
    void WatchForDiamonds() {
        brickvolley::Shop::instance->OpenShop();
        Run("wait 1.1\nclick Shop.WatchAdsForDiamonds\nframes 2\n");
        ASSERT_TRUE(AdOnScreen());
    }
    // Level 4 stepped into the danger line, and the continue offer's video button pressed once.
    void WatchForTheContinue() {
        GameControll::levelPlaying = 4;
        Game().StartPlay();
        Run("press 0 0\nrelease\n");
        ASSERT_TRUE(FramesUntil([&] { return Game().panelContinue->activeSelf(); }, 60 * 10));
        Run("click ControlContinue.ButtonContinue\nframes 2\n");
        ASSERT_TRUE(AdOnScreen());
    }
};

TEST_F(RewardedVideos, AShopVideoPaysExactlyFiveAndToastsOnce) {
    // Starting from 7 tells adding from overwriting: 7 + 5 = 12, whereas a reward that merely
    // stored its amount would leave 5.
    engine::Preferences::Obscured().SetInt("diamonds", 7);
    WatchForDiamonds();
    EXPECT_FALSE(Ads().isGame);
    Seconds(3.2f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Diamonds(), 12);
    EXPECT_EQ(brickvolley::Shop::instance->diamondsLeft->text, "You have 12");
    EXPECT_EQ(LogLines(kToast), 1);
    EXPECT_FALSE(Ads().isCompletedRewardedVideo) << "true at the reward, false again when it closed";
    EXPECT_EQ(Ads().rewardBasedVideo->state(), engine::sdk::AdHandle::State::Loading) << "the next one is asked for";
    // The return from a shop video makes its attempt.
    EXPECT_EQ(Ads().interstitialRequests, 1);
}

TEST_F(RewardedVideos, ASkippedVideoPaysNothing) {
    WatchForDiamonds();
    Seconds(1.2f);
    Run("ad skip\nwait 0.2\n");
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(LogLines(kToast), 0);
}

TEST_F(RewardedVideos, AContinueVideoResumesTheLevelAndPaysNothing) {
    WatchForTheContinue();
    EXPECT_TRUE(Ads().isGame);
    EXPECT_TRUE(GameControll::finishAdsVideo);
    const int attempts = Ads().interstitialRequests;
    Run("ad close\nwait 0.2\n");
    EXPECT_EQ(brickvolley::CheckGameEndFail::checkWatchedVideos, 1);
    EXPECT_FALSE(Game().panelContinue->activeSelf());
    EXPECT_FALSE(Game().panelEndgame->activeSelf());
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 0) << "playing again";
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(LogLines(kToast), 0);
    EXPECT_EQ(Ads().interstitialRequests, attempts) << "the return from a continue video makes no attempt";
    EXPECT_FALSE(GameControll::finishAdsVideo);
    // The board is lifted three steps and the level goes on.
    ASSERT_TRUE(FramesUntil([&] { return Game().slMoveNext == -2; }, 60 * 3));
    EXPECT_TRUE(Game().endTurn);
    Run("minimise\nrestore\n");
    EXPECT_EQ(Ads().interstitialRequests, attempts + 1) << "the next return does";
}

TEST_F(RewardedVideos, AfterAContinueVideoTheNextOfferCountsDownAgain) {
    WatchForTheContinue();
    Run("ad close\nwait 0.2\n");
    ASSERT_TRUE(FramesUntil([&] { return Game().slMoveNext == -2 && Game().endTurn; }, 60 * 3));
    // Three steps back down to the line.
    for (int turn = 0; turn < 5 && !Game().panelContinue->activeSelf(); ++turn) {
        Run("press 0 0\nrelease\n");
        ASSERT_TRUE(FramesUntil([&] { return Game().endTurn || Game().panelContinue->activeSelf(); }, 60 * 20));
    }
    ASSERT_TRUE(Game().panelContinue->activeSelf());
    const float left = brickvolley::ControlContinue::instance->timeBuyRuby;
    Run("wait 1\n");
    EXPECT_NEAR(brickvolley::ControlContinue::instance->timeBuyRuby, left - 1.0f, 0.05f)
        << "the focus the video took came back while the offer was hidden";
}

TEST_F(RewardedVideos, ASkippedContinueVideoGivesNoContinueAndTheOfferRunsOut) {
    WatchForTheContinue();
    Seconds(1.2f);
    const int attempts = Ads().interstitialRequests;
    Run("ad skip\n");
    // Running out asks for an interstitial (it covers the game a while), then shows the loss.
    ASSERT_TRUE(FramesUntil([&] { return Game().panelEndgame->activeSelf(); }, 60 * 20));
    EXPECT_EQ(Ads().interstitialRequests, attempts + 1);
    EXPECT_EQ(brickvolley::CheckGameEndFail::checkWatchedVideos, 0);
    EXPECT_FALSE(brickvolley::ControlEndgame::win);
    EXPECT_EQ(Diamonds(), 0);
}

TEST_F(RewardedVideos, TheShowRoutineWaitsItsDelayInRealTimeAndAsksForAVideoWhenNoneIsLoaded) {
    engine::Time::SetTimeScale(0.0f);
    EXPECT_EQ(Calls("rewarded:load"), 1) << "the manager asks for a video as it starts";
    // The network takes a second to answer: half a second in, nothing is loaded yet.
    Ads().ShowRewardedVideo(0.5f);
    Seconds(0.6f);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(Calls("rewarded:load"), 2) << "nothing was loaded, so one is asked for";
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
    // Marks the video as watched for the shop; with isGame true it would count as a continue
    // video, which pays no diamonds.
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
    // The wait after the skip lets the network fill its next video, which the failing show below
    // needs.
    Run("ad skip\nwait 1.2\n");
    EXPECT_EQ(LogLines("Ad skipped. Son, I am dissapointed in you"), 1);
    ASSERT_TRUE(VideoAdsController::IsReady());
    // Set after a video is ready, so that the loading succeeds and it is the show that fails.
    Run("ads fail show\n");
    VideoAdsController::videoAdsController->ShowAd("");
    Frames(1);
    EXPECT_EQ(LogLines("I swear this has never happened to me before"), 1);
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_EQ(LogLines(kToast), 0);
}

// The network starts but gets no video, which keeps "not started" apart from "nothing to show":
// ShowAd has to stop before it reaches the SDK, hence no `video:show` call.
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
    // Long enough for the 1 s video and for the loading before it.
    Seconds(2.5f);
    EXPECT_EQ(demo.coins, 5);
    EXPECT_EQ(text.text, "5");
}

}  // namespace
