// The back key closes the window on top first, in both scenes, and only with
// nothing open does the scene's own table act; it never opens a dialog
// behind a window. While the level loads it does nothing at all.
#include "tests/flow/flow_fixture.h"

#include <functional>

#include "engine/sdk/leaderboard_screen.h"
#include "flow/back_device_game.h"
#include "flow/back_device_start.h"
#include "flow/no_diamonds.h"
#include "flow/no_internet.h"
#include "flow/popup_window.h"
#include "flow/shop.h"
#include "flow/unlock_level.h"
#include "game/game_controll.h"
#include "services/review_click_window.h"
#include "tests/game/losing_fixture.h"

namespace {

using testing_support::FlowTest;
using nlohmann::json;

struct Window {
    const char* name;
    const char* open;                 // the script that opens it (the player's way there)
    std::function<bool()> isOpen;
    std::function<void()> openNow{};  // or what opens it, where the scene itself would
};

bool PopupOpen(engine::GameObject* window) {
    return window != nullptr && window->transform().localScale().x > 0.0f;
}

bool ShopOpen() { return PopupOpen(brickvolley::Shop::instance->shop); }
bool NoDiamondsOpen() { return PopupOpen(brickvolley::NoDiamonds::instance->window); }
bool NoInternetOpen() { return PopupOpen(brickvolley::NoInternet::instance->window); }
bool RatingOpen() { return brickvolley::ReviewClickWindow::instance->panel->activeInHierarchy(); }

class BackKeyWindows : public FlowTest {
protected:
    // Opens `window`, presses back once with it on top and once more with nothing open.
    void CloseThenAct(const Window& window) {
        SCOPED_TRACE(window.name);
        if (window.openNow) window.openNow();
        Run(std::string(window.open) + "wait 0.6\n");
        ASSERT_TRUE(window.isOpen());
        Run("back\nwait 0.6\ndump\n");
        EXPECT_FALSE(window.isOpen());
    }
};

TEST_F(BackKeyWindows, InTheMenuEachWindowClosesBeforeTheExitDialogOpens) {
    SetDiamonds(0);
    const Window windows[] = {
        {"unlock", "click level:2\n", [] { return PopupOpen(brickvolley::UnlockLevel::instance->window); }},
        {"no diamonds", "click level:2\nwait 0.6\nclick UnlockLevel.TapButton\nclick UnlockLevel.CloseWindow\n",
         NoDiamondsOpen},
        {"no internet", "network offline\nclick level:2\nwait 0.6\nclick UnlockLevel.TapButton\n"
                        "click UnlockLevel.CloseWindow\nnetwork online\n",
         NoInternetOpen},
        {"shop", "click StartGame.ButtonShop\n", ShopOpen},
        {"shop from the unlock window", "click level:2\nwait 0.6\nclick UnlockLevel.OpenShopF\n", ShopOpen},
        {"rating", "click StartGame.ButtonRate\n", RatingOpen},
        {"leaderboard", "click StartGame.OpenLeaderboards\n", [] { return engine::sdk::LeaderboardScreen::shown(); }},
        {"settings", "click SettingStart.Show\n", [] { return app::DumpState()["panels"]["panelSetting"] == true; }},
    };
    Run("start\n");
    for (const Window& window : windows) {
        CloseThenAct(window);
        EXPECT_EQ(Last()["back"]["start"], 0) << window.name;
        EXPECT_EQ(Last()["panels"]["panelOutGame"], false) << window.name << ": nothing opened behind it";
        Run("back\ndump\nback\n");
        EXPECT_EQ(Last()["panels"]["panelOutGame"], true) << window.name << ": with nothing open the key acts";
    }
}

TEST_F(BackKeyWindows, TwoWindowsCloseNewestFirst) {
    // Short of diamonds, the unlock window's Unlock opens "not enough" over it.
    SetDiamonds(0);
    const auto unlockOpen = [] { return PopupOpen(brickvolley::UnlockLevel::instance->window); };
    Run("start\nclick level:2\nwait 0.6\nclick UnlockLevel.TapButton\nwait 0.6\n");
    ASSERT_TRUE(unlockOpen());
    ASSERT_TRUE(NoDiamondsOpen());
    Run("back\nwait 0.6\n");
    EXPECT_FALSE(NoDiamondsOpen());
    EXPECT_TRUE(unlockOpen());
    Run("back\nwait 0.6\ndump\n");
    EXPECT_FALSE(unlockOpen());
    EXPECT_EQ(Last()["panels"]["panelOutGame"], false);
}

TEST_F(BackKeyWindows, InALevelEachWindowClosesBeforeTheLevelPauses) {
    SetDiamonds(0);
    // The level opens these from the continue offer and at its start (the rating prompt from level 8 on).
    const Window windows[] = {
        {"no diamonds", "", NoDiamondsOpen, [] { brickvolley::NoDiamonds::instance->OpenWindow(); }},
        {"no internet", "", NoInternetOpen, [] { brickvolley::NoInternet::instance->OpenWindow(); }},
        {"shop", "", ShopOpen, [] { brickvolley::Shop::instance->OpenShop(); }},
        {"rating", "", RatingOpen, [] { brickvolley::ReviewClickWindow::instance->Open(); }},
    };
    Run("remote display_home_ads false\nstart 1\nwait 0.5\n");
    for (const Window& window : windows) {
        CloseThenAct(window);
        EXPECT_EQ(Last()["panels"]["panelPause"], false) << window.name << ": the level was not paused behind it";
        EXPECT_EQ(Last()["back"]["game"], 0) << window.name;
        Run("back\ndump\n");
        EXPECT_EQ(Last()["panels"]["panelPause"], true) << window.name << ": with nothing open the key pauses";
        Run("back\n");
    }
}

TEST_F(BackKeyWindows, OnTheContinueOfferTheNoDiamondsWindowAndTheShopCloseFirst) {
    testing_support::BricksInRow(levels, 1, 0);
    SetDiamonds(0);
    Run("start 1\n");
    brickvolley::RemoteSettingsHandler::remoteSettingsHandler->display_home_ads = false;
    brickvolley::GameControll& game = Game();
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    for (int step = 0; step < 6 && !game.panelContinue->activeSelf(); ++step) {
        testing_support::EndTurnNow(game);
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn || game.panelContinue->activeSelf(); }, 120));
    }
    ASSERT_TRUE(game.panelContinue->activeSelf());
    Run("click ControlContinue.ButtonContinue2\nwait 0.6\nclick NoDiamonds.OpenShopF\nwait 0.6\n");
    ASSERT_TRUE(ShopOpen());
    Run("back\nwait 0.6\ndump\n");
    EXPECT_FALSE(ShopOpen());
    EXPECT_TRUE(game.panelContinue->activeSelf()) << "the offer is still there";
    EXPECT_FALSE(game.panelEndgame->activeSelf());
    EXPECT_EQ(Last()["back"]["game"], 4);
    Run("back\nwait 0.2\n");
    EXPECT_TRUE(game.panelEndgame->activeSelf()) << "with the windows gone, back gives the offer up";
}

TEST_F(BackKeyWindows, WhileTheLevelLoadsTheKeyDoesNothing) {
    // Pressed in the frame the loading panel shows, or while the level was being built (it reaches the level's
    // first frame): neither the exit dialog nor the pause panel opens.
    for (const char* between : {"", "frames 1\n"}) {
        SCOPED_TRACE(std::string("between: ") + between);
        brickvolley::scenes::StartFreshRun(1);
        dumps.clear();
        Run(std::string("start\nclick level:1\n") + between + "back\nframes 2\ndump\n");
        EXPECT_EQ(Last()["scene"], 1);
        EXPECT_EQ(Last()["back"]["start"], 0);
        EXPECT_EQ(Last()["back"]["game"], 0);
        EXPECT_EQ(Last()["panels"]["panelPause"], false);
        EXPECT_FLOAT_EQ(Last()["timeScale"].get<float>(), 1.0f);
        Run("back\ndump\n");
        EXPECT_EQ(Last()["panels"]["panelPause"], true) << "in the level the key works from its second frame";
    }
}

}  // namespace
