// Where the game asks for an interstitial: before the end panel or on leaving
// it, by the level's placement; and on every return to the app, except the
// return from a continue video. On the desktop a return is the window coming
// back from the background, or the player coming back after a while in
// another window; a quick look elsewhere is none.
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "ads_fixture.h"
#include "flow/back_device_game.h"
#include "flow/shop.h"

namespace {

using brickvolley::GameControll;
using engine::sdk::AdNetwork;

class Triggers : public testing_support::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        GameControll::levelPlaying = 3;
    }
    // Starts level 3 with the placement the ratios give, waits out the pacing from launch and wins it.
    void WinLevelThree(const std::string& before, const std::string& after) {
        Run("remote inters_ads_before_ratio " + before + "\nremote inters_ads_after_ratio " + after + "\nstart 1\n");
        AdNetwork::settings().interstitialSeconds = 1.0f;
        Run("wait 6\npress 0 0\nrelease\n");
        ASSERT_TRUE(FramesUntil([&] { return Game().ballEnd; }, 60 * 20));
    }
};

TEST_F(Triggers, PlacementBeforeShowsTheInterstitialAndThePanelAfterIt) {
    WinLevelThree("1", "0");
    ASSERT_EQ(Game().placementIntersAds, GameControll::BEFORE);
    EXPECT_EQ(LogLines("showed i"), 1);
    Frames(1);
    ASSERT_TRUE(AdOnScreen());
    // The panel waits 0.3 s of game time, which stands still under the ad.
    ASSERT_TRUE(FramesUntil([&] { return !AdOnScreen() || Game().panelEndgame->activeSelf(); }, 60 * 5));
    EXPECT_FALSE(Game().panelEndgame->activeSelf()) << "no panel while the ad covers the game";
    ASSERT_TRUE(FramesUntil([&] { return Game().panelEndgame->activeSelf(); }, 60));
    Run("click ControlEndgame.ButtonNext\nwait 0.1\n");
    EXPECT_EQ(Ads().interstitialRequests, 1) << "leaving the panel asks for none with this placement";
    EXPECT_EQ(GameControll::levelPlaying, 4);
}

TEST_F(Triggers, PlacementAfterShowsNothingBeforeThePanelAndAttemptsOnNext) {
    WinLevelThree("0", "1");
    ASSERT_EQ(Game().placementIntersAds, GameControll::AFTER);
    ASSERT_TRUE(FramesUntil([&] { return Game().panelEndgame->activeSelf(); }, 5));
    EXPECT_EQ(Ads().interstitialRequests, 0);
    EXPECT_FALSE(AdOnScreen());
    Run("click ControlEndgame.ButtonNext\n");
    EXPECT_EQ(Ads().interstitialRequests, 1);
    EXPECT_EQ(LogLines("showed i"), 1);
    // Next acts 0.2 s of game time later: after the ad has gone.
    ASSERT_TRUE(FramesUntil([&] { return !Game().panelEndgame->activeSelf(); }, 60 * 5));
    EXPECT_FALSE(AdOnScreen());
    EXPECT_EQ(GameControll::levelPlaying, 4);
}

TEST_F(Triggers, EveryReturnToTheAppMakesAPacedAttempt) {
    Run("start 1\nwait 6\nminimise\nwait 1\nrestore\n");
    EXPECT_EQ(Ads().interstitialRequests, 1) << "one attempt for the return and the focus it brings";
    EXPECT_EQ(Calls("interstitial:show"), 1);
    Run("ad close\nwait 0.1\nminimise\nrestore\n");
    EXPECT_EQ(Ads().interstitialRequests, 2) << "an attempt, held back by the pacing";
    EXPECT_EQ(Calls("interstitial:show"), 1);
    Run("focus off\n");
    EXPECT_EQ(Ads().interstitialRequests, 2) << "losing the focus does nothing";
}

TEST_F(Triggers, AQuickLookAtAnotherWindowIsNoReturnButAHalfMinuteAwayIs) {
    Run("start 1\nwait 6\n");
    struct Case {
        const char* away;
        int attempts;
    };
    for (const Case& c : {Case{"wait 1", 0}, Case{"wait 29.5", 0}, Case{"wait 30.1", 1}}) {
        const int before = Ads().interstitialRequests;
        Run(std::string("focus off\n") + c.away + "\nfocus on\n");
        EXPECT_EQ(Ads().interstitialRequests - before, c.attempts) << c.away;
        if (c.attempts > 0) Run("ad close\nwait 0.1\n");
    }
}

TEST_F(Triggers, TheReturnAfterAContinueVideoSkipsOneAttemptOnly) {
    Run("start 1\nwait 6\n");
    GameControll::finishAdsVideo = true;  // the continue offer started a video
    Run("minimise\nrestore\n");
    EXPECT_EQ(Ads().interstitialRequests, 0);
    EXPECT_FALSE(GameControll::finishAdsVideo);
    Run("minimise\nrestore\n");
    EXPECT_EQ(Ads().interstitialRequests, 1);
}

}  // namespace

namespace {

TEST_F(Triggers, TheMenuKeepsTheLastLevelNumberForTheLevelRule) {
    GameControll::levelPlaying = 2;  // left level 2 for the menu
    Run("start 2\nwait 6\n");
    brickvolley::Shop::instance->OpenShop();
    Run("wait 0.6\nclick Shop.CloseShop\n");
    EXPECT_EQ(Ads().interstitialRequests, 1);
    EXPECT_FLOAT_EQ(Ads().timeStamp, 0.0f) << "no interstitial after level 2";
    GameControll::levelPlaying = 3;  // left level 3 instead
    brickvolley::Shop::instance->OpenShop();
    Run("wait 0.6\nclick Shop.CloseShop\n");
    EXPECT_GT(Ads().timeStamp, 6.0f);
    EXPECT_EQ(LogLines("showed i"), 1);
}

}  // namespace

namespace {

TEST_F(Triggers, AnInterstitialAfterARestartLeavesTheNewLevelInPlayNotPaused) {
    Run("remote display_home_ads false\nstart 1\nwait 6\nclick GameControll.ButtonPause\nclick SettingPause.ButRetry\n"
        "click BackToRetry.ButYes\n");
    EXPECT_EQ(LogLines("showed i"), 1);
    Run("frames 2\n");
    ASSERT_TRUE(AdOnScreen());
    Run("ad close\nframes 3\n");
    EXPECT_FALSE(Game().panelPause->activeSelf()) << "the ad's taking the focus is no reason to pause";
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // Looking away from the game still pauses it.
    Run("focus off\n");
    EXPECT_TRUE(Game().panelPause->activeSelf());
}

}  // namespace
