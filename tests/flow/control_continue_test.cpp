// The continue offer: its prices in turn, paying, the windows that hold its
// countdown, running out, closing it, and the video path.
#include <algorithm>

#include "ads/ad_manager.h"
#include "ads/remote_settings_handler.h"
#include "engine/core/time.h"
#include "engine/os/network.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_screen.h"
#include "flow/back_device_game.h"
#include "flow/control_continue.h"
#include "flow/control_endgame.h"
#include "flow/video_button.h"
#include "game/check_game_end_fail.h"
#include "tests/game/losing_fixture.h"

namespace {

// Times the rewarded video was asked whether it is loaded: each press of a video button asks once.
long RewardedVideoChecks() {
    // The count covers all calls logged so far, including any made before the offer opened, so a
    // test reads it before and after a press and compares the difference.
    const auto& calls = engine::sdk::AdNetwork::Calls();
    return std::count(calls.begin(), calls.end(), std::string("rewarded:isLoaded"));
}

using brickvolley::AdManager;
using brickvolley::CheckGameEndFail;
using brickvolley::ControlContinue;
using brickvolley::GameControll;
using testing_support::BricksInRow;
using testing_support::Diamonds;
using testing_support::EndTurnNow;
using testing_support::GameTest;
using testing_support::SetDiamonds;

// Each test lays out the level and the starting balance, calls Start, then steps the board until
// the offer opens. Offer and OfferDump read the same panel from two sides: the live component with
// its countdown, and the dumped state of its buttons and texts.
class ContinueTest : public testing_support::LosingTest {
protected:
    // Steps the board until a brick of the lowest row reaches the danger line and the offer is up.
    void StepIntoTheLine(bool waitForTheVideo = true) {
        GameControll& game = Game();
        // A fatal assertion in this helper returns from the helper only. The calling test carries
        // on, so its later checks may fail as a consequence of this one.
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
        // The video asked for at start is in (or could not be had) before the offer's countdown is timed.
        if (waitForTheVideo) {
            // The countdown stands still while a video loads, so a test that measures seconds
            // would come out wrong if loading were still going on when the offer opened.
            ASSERT_TRUE(FramesUntil([] { return !brickvolley::VideoButton::VideoLoading(); }, 60 * 5));
        }
        // The wait inside accepts either outcome of a step: the board is ready for another turn,
        // or the offer has opened. Six steps bound the loop, so a board that never reaches the
        // line fails instead of hanging.
        for (int step = 0; step < 6 && !game.panelContinue->activeSelf(); ++step) {
            EndTurnNow(game);
            ASSERT_TRUE(FramesUntil([&] { return game.endTurn || game.panelContinue->activeSelf(); }, 120));
        }
        // The loop also ends when its six steps are used up, so only this check proves that the
        // offer opened.
        ASSERT_TRUE(game.panelContinue->activeSelf());
    }
    // Dereferences the static instance without a null check, so call it only once the component
    // exists.
    ControlContinue& Offer() const { return *ControlContinue::instance.get(); }
    nlohmann::json OfferDump() const { return Dump()["continue"]; }
};

TEST_F(ContinueTest, ThreePricesInTurnThenTheLossAndExactlyThePriceLeavesNothing) {
    BricksInRow(levels, 1, 0);
    // The sum of the three prices, 50, so that the last payment takes the balance to exactly zero
    // and shows that a price equal to the balance is accepted.
    SetDiamonds(5 + 15 + 30);
    Start();
    GameControll& game = Game();
    struct Expected {
        bool video;
        const char* cost;
        // The buy button sits at -280 while the video button is shown and at -110 once it is gone.
        float buyY;
        int balanceAfter;
    };
    // From 50 diamonds: 50 - 5 = 45, then 45 - 15 = 30, then 30 - 30 = 0. The video is offered in
    // the first round only.
    const Expected offers[] = {{true, "Pay 5", -280.0f, 45}, {false, "Pay 15", -110.0f, 30}, {false, "Pay 30", -110.0f, 0}};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Expected& expected = offers[round];
        StepIntoTheLine();
        const nlohmann::json offer = OfferDump();
        // No resumable game is on record while the offer is up; the flag returns to 1 only after
        // the lift, as the end of the round checks.
        EXPECT_EQ(engine::Preferences::GetInt("j"), 0);
        EXPECT_EQ(offer["watchButton"]["active"], expected.video);
        EXPECT_EQ(offer["or"]["active"], expected.video);
        EXPECT_EQ(offer["buyButton"]["active"], true);
        EXPECT_EQ(offer["costText"], expected.cost);
        EXPECT_EQ(offer["buyButton"]["y"], expected.buyY);
        EXPECT_EQ(brickvolley::BackDeviceGame::status, 4);

        Run("click ControlContinue.ButtonContinue2\n");
        EXPECT_EQ(Diamonds(), expected.balanceAfter);
        EXPECT_FALSE(game.panelContinue->activeSelf());
        // Despite its name this counter also rises for continues paid with diamonds, and it moves
        // the offer on to its next price.
        EXPECT_EQ(CheckGameEndFail::checkWatchedVideos, round + 1);
        EXPECT_EQ(brickvolley::BackDeviceGame::status, 0);
        ASSERT_TRUE(FramesUntil([&] { return engine::Preferences::GetInt("j") == 1; }, 120)) << "saved after the lift";
    }
    // The fourth time there is no offer, only the loss.
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60));
    // StepIntoTheLine cannot be used here, since it asserts that the offer opens; this loop
    // watches for the end panel instead.
    for (int step = 0; step < 6 && !game.panelEndgame->activeSelf(); ++step) {
        EndTurnNow(game);
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn || game.panelEndgame->activeSelf(); }, 120));
    }
    // Half a second more, so that an offer opening late beside the end panel would be caught.
    Frames(30);
    EXPECT_TRUE(game.panelEndgame->activeSelf());
    EXPECT_FALSE(game.panelContinue->activeSelf());
    EXPECT_FALSE(brickvolley::ControlEndgame::win);
    int outOfMove = 0;
    for (const std::string& name : testing_support::EventNames(Dump())) outOfMove += name == "game_out_of_move" ? 1 : 0;
    // One event for each of the three offers; the final loss, which has no offer, adds none.
    EXPECT_EQ(outOfMove, 3);
}

TEST_F(ContinueTest, OneDiamondShortOpensNoDiamondsAndHoldsTheCountdown) {
    BricksInRow(levels, 1, 0);
    // The first price is 5, so 4 is the largest balance that must be refused.
    SetDiamonds(4);
    Start();
    StepIntoTheLine();
    Run("wait 1\nclick ControlContinue.ButtonContinue2\nwait 0.6\ndump\n");
    EXPECT_EQ(Diamonds(), 4) << "nothing is taken";
    EXPECT_TRUE(dumps.back()["panels"]["noDiamonds"]);
    EXPECT_TRUE(Offer().IsInternetPanelActive);
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 4) << "the back key closes the window first, then the offer";
    const float held = Offer().timeBuyRuby;
    Run("wait 10\n");
    EXPECT_FLOAT_EQ(Offer().timeBuyRuby, held) << "the open window holds the countdown";
    EXPECT_TRUE(Game().panelContinue->activeSelf());

    Run("click NoDiamonds.CloseWindow\nwait 0.6\ndump\n");
    EXPECT_FALSE(dumps.back()["panels"]["noDiamonds"]);
    EXPECT_FALSE(Offer().IsInternetPanelActive);
    EXPECT_LT(Offer().timeBuyRuby, held) << "the countdown runs again";
}

TEST_F(ContinueTest, NoInternetHoldsTheCountdownThenItRunsOutIntoTheLoss) {
    BricksInRow(levels, 1, 0);
    SetDiamonds(100);
    // More than the price, so the refusal below can only come from the missing network.
    Start();
    StepIntoTheLine();
    ControlContinue& offer = Offer();
    const float start = offer.timeBuyRubyStart;
    Run("wait 1\n");
    // The fill is time left over starting time: a start of 10 seconds would give 0.9 after one
    // second.
    EXPECT_NEAR(OfferDump()["fill"].get<float>(), (start - 1.0f) / start, 0.01f) << "the bar drains with the time left";

    Run("network offline\nclick ControlContinue.ButtonContinue2\nwait 0.6\ndump\n");
    EXPECT_TRUE(dumps.back()["panels"]["noInternet"]);
    EXPECT_TRUE(dumps.back()["continue"]["IsInternetPanelActive"]);
    EXPECT_EQ(Diamonds(), 100);
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 4) << "the back key still closes the offer";
    const float held = offer.timeBuyRuby;
    Run("wait 20\n");
    EXPECT_FLOAT_EQ(offer.timeBuyRuby, held);

    Run("network online\nclick NoInternet.CloseWindow\n");
    // Read after the window closes and before the time runs out, so the one extra request belongs
    // to the countdown's end.
    const int interstitials = AdManager::instance->interstitialRequests;
    const float closedAt = engine::Time::time();
    ASSERT_TRUE(FramesUntil([&] { return offer.timeBuyRuby <= 0.0f; }, 60 * 10));
    const float ranOut = engine::Time::time();
    // The tolerance is one and a half frames, 0.025 s, because the end is only noticed on a frame
    // boundary.
    EXPECT_NEAR(ranOut - closedAt, held, 1.5f / 60.0f) << "it goes on from where it was held";
    EXPECT_EQ(AdManager::instance->interstitialRequests, interstitials + 1) << "whatever the placement";
    EXPECT_FALSE(brickvolley::ControlEndgame::win);
    ASSERT_TRUE(FramesUntil([&] { return Game().panelEndgame->activeSelf(); }, 60));
    EXPECT_NEAR(engine::Time::time() - ranOut, 0.1f, 1.5f / 60.0f);
    EXPECT_FALSE(Game().panelContinue->activeSelf());
    // Opening the end panel must not ask a second time.
    EXPECT_EQ(AdManager::instance->interstitialRequests, interstitials + 1) << "once";
}

TEST_F(ContinueTest, ClosingTheOfferShowsTheLossAndAsksForAnInterstitialOnlyBefore) {
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "BEFORE" : "AFTER");
        brickvolley::scenes::StartFreshRun(1);
        engine::Network::SetMode(engine::Network::Mode::Online);
        BricksInRow(levels, 1, 0);
        Start();
        Game().placementIntersAds = before ? GameControll::BEFORE : GameControll::AFTER;
        StepIntoTheLine();
        const int interstitials = AdManager::instance->interstitialRequests;
        Run("click ControlContinue.ButtonClose\n");
        // Checked straight after the click, before the end panel is waited for.
        EXPECT_EQ(AdManager::instance->interstitialRequests, interstitials + (before ? 1 : 0));
        Run("wait 0.15\n");
        EXPECT_TRUE(Game().panelEndgame->activeSelf());
        EXPECT_FALSE(Game().panelContinue->activeSelf());
        EXPECT_EQ(Dump()["endgame"]["status"], "fail");
        EXPECT_EQ(engine::Preferences::GetInt("j"), 0) << "a lost level is not resumed";
    }
}

TEST_F(ContinueTest, AVideoContinueSendsWatchVideoEvenWithoutAVideoAndRaisesTheCount) {
    BricksInRow(levels, 1, 0);
    // Must come before Start, because the video is requested at start.
    Run("ads fill off\n");
    Start();
    StepIntoTheLine();
    const long checks = RewardedVideoChecks();
    Run("click ControlContinue.ButtonContinue\ndump\n");
    const std::vector<std::string> names = testing_support::EventNames(dumps.back());
    EXPECT_EQ(names.back(), "watch_video");
    EXPECT_TRUE(GameControll::finishAdsVideo);
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 4) << "no video under way: the back key still gives the offer up";
    EXPECT_EQ(RewardedVideoChecks(), checks + 1);
    EXPECT_TRUE(Game().panelContinue->activeSelf()) << "no video is ready: nothing visible happens";

    // The video network's reward continues the level.
    Game().FinishAds();
    // A video continue climbs the same price ladder as a paid one, so the next offer costs 15 and
    // has no video button.
    EXPECT_EQ(CheckGameEndFail::checkWatchedVideos, 1);
    StepIntoTheLine();
    EXPECT_EQ(OfferDump()["costText"], "Pay 15");
    EXPECT_EQ(OfferDump()["watchButton"]["active"], false);
}

TEST_F(ContinueTest, WatchingWithoutANetworkOpensNoInternet) {
    BricksInRow(levels, 1, 0);
    Start();
    StepIntoTheLine();
    Run("network offline\nclick ControlContinue.ButtonContinue\nwait 0.6\ndump\n");
    EXPECT_TRUE(dumps.back()["panels"]["noInternet"]);
    EXPECT_TRUE(Offer().IsInternetPanelActive);
    // The network is checked before the event is sent, so a refused press leaves no trace in the
    // events.
    for (const std::string& name : testing_support::EventNames(dumps.back())) EXPECT_NE(name, "watch_video");
}

}  // namespace

namespace {

TEST_F(ContinueTest, AwayFromTheWindowTheCountdownHoldsAndTheOfferComesBackWithTheTimeItHad) {
    // std::pair deduces const char* from literals of different lengths, which gives both entries
    // the same type, as the braced list requires.
    for (const auto& [away, back] : {std::pair{"focus off", "focus on"}, std::pair{"minimise", "restore"}}) {
        SCOPED_TRACE(away);
        brickvolley::scenes::StartFreshRun(1);
        engine::Network::SetMode(engine::Network::Mode::Online);
        BricksInRow(levels, 1, 0);
        Start();
        StepIntoTheLine();
        Run("wait 1\n");
        const float left = Offer().timeBuyRuby;
        Run(std::string(away) + "\nwait 30\n" + back + "\n");
        EXPECT_TRUE(Game().panelContinue->activeSelf());
        EXPECT_FALSE(Game().panelEndgame->activeSelf());
        EXPECT_FALSE(Game().panelPause->activeSelf()) << "the offer itself comes back, not the pause panel";
        EXPECT_FLOAT_EQ(Offer().timeBuyRuby, left);
        EXPECT_EQ(brickvolley::BackDeviceGame::status, 4);
        Run("wait 1\n");
        EXPECT_NEAR(Offer().timeBuyRuby, left - 1.0f, 0.05f) << "and runs on from there";
    }
}

TEST_F(ContinueTest, WhileTheVideoLoadsItsButtonSpinsAndTheCountdownHoldsThenTheFirstTapPlaysIt) {
    BricksInRow(levels, 1, 0);
    // Set before Start, which sends the request. Four seconds keep the video loading when the
    // offer opens, yet fit within the five-second wait below.
    engine::sdk::AdNetwork::settings().loadDelaySeconds = 4.0f;
    Start();
    // Passing false skips the helper's wait, which would otherwise use up the loading time under
    // test.
    StepIntoTheLine(false);
    ASSERT_TRUE(brickvolley::VideoButton::VideoLoading());
    auto* button = Offer().watchButton->GetComponent<brickvolley::VideoButton>();
    ASSERT_NE(button, nullptr);
    Run("frames 1\n");
    EXPECT_TRUE(button->spinning());
    // Script returns a status, so a click that is meant to be refused can be checked.
    EXPECT_NE(Script("click ControlContinue.ButtonContinue\n"), 0) << "a button that cannot play yet takes no tap";
    const float left = Offer().timeBuyRuby;
    ASSERT_TRUE(FramesUntil([] { return !brickvolley::VideoButton::VideoLoading(); }, 60 * 5));
    // The frame in which the video arrived counts already.
    EXPECT_NEAR(Offer().timeBuyRuby, left, 1.5f / 60.0f) << "the player had no time taken while the video loaded";
    Run("frames 1\nclick ControlContinue.ButtonContinue\nframes 2\n");
    EXPECT_FALSE(button->spinning());
    EXPECT_TRUE(engine::sdk::AdScreen::status().has_value()) << "the first tap plays the video";
    // Status 10 while a video plays, against 4 when the press found none ready.
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 10);
}

}  // namespace

namespace {

// A continue paid with diamonds buys the lift, which is saved only when it lands. The price goes to the disk
// with a note of it, in one commit; the lift's save clears the note. A run that ends between the two gives the
// diamonds back at the next start, so none are lost to a crash.
TEST_F(ContinueTest, ADiamondContinueWhoseLiftWasNeverSavedIsGivenBackAtTheNextStart) {
    BricksInRow(levels, 1, 0);
    SetDiamonds(12);
    Start();
    StepIntoTheLine();
    Run("click ControlContinue.ButtonContinue2\n");
    EXPECT_EQ(Diamonds(), 7);
    EXPECT_EQ(engine::Preferences::GetInt(ControlContinue::kPaidBeforeLift), 5) << "the price is noted with the spend";
    ASSERT_TRUE(FramesUntil([] { return engine::Preferences::GetInt("j") == 1; }, 120)) << "saved after the lift";
    EXPECT_EQ(engine::Preferences::GetInt(ControlContinue::kPaidBeforeLift), 0) << "the lift's save settles it";
    EXPECT_EQ(Diamonds(), 7);

    // The next start after a lift that was saved gives nothing back.
    ControlContinue::SettlePaidContinue();
    // The note is already 0, so settling adds nothing to the 7 left from 12 - 5.
    EXPECT_EQ(Diamonds(), 7);

    // Killed between the payment and the lift's save: what the profile then holds, and the next start.
    engine::Preferences::SetInt(ControlContinue::kPaidBeforeLift, 15);
    // With an empty balance, the 15 found after the start can only come from the note.
    testing_support::SetDiamonds(0);
    Run("start\nframes 5\n");
    EXPECT_EQ(Diamonds(), 15) << "the boot gives the price back";
    EXPECT_EQ(engine::Preferences::GetInt(ControlContinue::kPaidBeforeLift), 0);
    EXPECT_TRUE(testing_support::Logged("15 diamonds paid for a continue whose lift was never saved"));
    Run("start\nframes 5\n");
    // The first start cleared the note; had it stayed, this one would make the balance 30.
    EXPECT_EQ(Diamonds(), 15) << "once";
}

}  // namespace
