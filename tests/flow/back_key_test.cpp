// The back key (Escape) in both scenes, state by state, and the pause that
// a lost focus or a minimised window brings.
#include "tests/flow/flow_fixture.h"

#include "ads/remote_settings_handler.h"
#include "game/game_controll.h"
#include "tests/game/losing_fixture.h"

#include "engine/core/log.h"
#include "flow/back_device_game.h"
#include "flow/back_device_start.h"

namespace {

using testing_support::FlowTest;
using BackKeyTest = FlowTest;
using nlohmann::json;

TEST_F(BackKeyTest, InThePlaySceneEachStateDoesItsOwnThing) {
    struct Step {
        const char* script;  // what leads to the state, then the back key
        int state;           // the state before the key
        int after;
        json shown;          // panels after the key
        float timeScale;
    };
    const Step steps[] = {
        {"", 0, 2, {{"panelPause", true}}, 0.0f},
        {"", 2, 0, {{"panelPause", false}}, 1.0f},
        {"click GameControll.ButtonPause\nclick SettingPause.ButRetry\n", 5, 2,
         {{"panelPause", true}, {"panelBackToRetry", false}}, 0.0f},
        {"click SettingPause.ButtonMenu\n", 6, 2, {{"panelPause", true}, {"panelBackToMenu", false}}, 0.0f},
        {"click SettingPause.ButHowtoPlay\n", 7, 2, {{"panelPause", true}, {"panelHowtoPlay", false}}, 0.0f},
    };
    Run("start 1\n");
    for (const Step& step : steps) {
        Run(std::string(step.script) + "dump\nback\ndump\n");
        const json& before = dumps[dumps.size() - 2];
        EXPECT_EQ(before["back"]["game"], step.state);
        EXPECT_EQ(Last()["back"]["game"], step.after) << "from state " << step.state;
        for (const auto& [panel, shown] : step.shown.items()) {
            EXPECT_EQ(Last()["panels"][panel], shown) << "from state " << step.state << ": " << panel;
        }
        EXPECT_FLOAT_EQ(Last()["timeScale"].get<float>(), step.timeScale) << "from state " << step.state;
    }

    // The cross-promotion panel over play: the key hides it.
    brickvolley::BackDeviceGame::status = 1;
    Run("back\ndump\n");
    EXPECT_EQ(Last()["back"]["game"], 0);
    EXPECT_EQ(Last()["events"].back()["name"], "close_more_app");

    // While a level end is being prepared the key does nothing at all.
    Run("click GameControll.ButtonPause\nclick SettingPause.ButContinue\n");
    brickvolley::BackDeviceGame::status = 10;
    Run("dump\nback\nback\ndump\n");
    EXPECT_EQ(Last()["back"]["game"], 10);
    EXPECT_EQ(Last()["panels"], dumps[dumps.size() - 2]["panels"]);
    EXPECT_FLOAT_EQ(Last()["timeScale"].get<float>(), 1.0f);
}

TEST_F(BackKeyTest, OnTheContinueOfferItGivesUpAndOnTheEndPanelItGoesToTheMenu) {
    testing_support::BricksInRow(levels, 1, 0);
    Run("start 1\n");
    brickvolley::RemoteSettingsHandler::remoteSettingsHandler->display_home_ads = false;
    brickvolley::GameControll& game = Game();
    game.placementIntersAds = brickvolley::GameControll::BEFORE;
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    for (int step = 0; step < 6 && !game.panelContinue->activeSelf(); ++step) {
        testing_support::EndTurnNow(game);
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn || game.panelContinue->activeSelf(); }, 120));
    }
    Run("dump\nback\nwait 0.3\ndump\n");
    EXPECT_EQ(dumps[0]["back"]["game"], 4);
    EXPECT_EQ(dumps[0]["panels"]["panelContinue"], true);
    EXPECT_EQ(Last()["panels"]["panelContinue"], false);
    EXPECT_EQ(Last()["panels"]["panelEndgame"], true);
    EXPECT_EQ(Last()["endgame"]["win"], false) << "the continue given up: the loss";
    EXPECT_EQ(Last()["back"]["game"], 3);

    Run("back\nwait 0.5\ndump\n");
    EXPECT_EQ(Last()["scene"], 2);
    EXPECT_EQ(Last()["back"]["start"], 0);
}

TEST_F(BackKeyTest, InTheMenuItOpensAndClosesTheExitDialogAndHidesTheCrossPromotion) {
    Run("start\nback\ndump\nback\ndump\n");
    EXPECT_EQ(dumps[0]["back"]["start"], 1);
    EXPECT_EQ(dumps[0]["panels"]["panelOutGame"], true);
    EXPECT_EQ(Last()["back"]["start"], 0);
    EXPECT_EQ(Last()["panels"]["panelOutGame"], false);

    // After More Games: back hides the cross-promotion panel and goes back to the menu's state...
    Run("click StartGame.ButtonMoreGame\ndump\nback\ndump\n");
    EXPECT_EQ(dumps[dumps.size() - 2]["back"]["start"], 2);
    EXPECT_EQ(Last()["back"]["start"], 0);
    EXPECT_EQ(Last()["events"].back()["name"], "close_more_app");
    // ... or to the exit dialog's, when that is open behind it.
    Run("back\nclick StartGame.ButtonMoreGame\nback\ndump\n");
    EXPECT_EQ(Last()["back"]["start"], 1);
    EXPECT_EQ(Last()["panels"]["panelOutGame"], true);
}

TEST_F(BackKeyTest, LookingAwayDuringALevelPausesItAsThePauseButtonDoes) {
    const char* ways[] = {"focus off\n", "minimise\n"};
    for (const char* way : ways) {
        brickvolley::scenes::StartFreshRun(1);
        dumps.clear();
        Run(std::string("start 1\n") + way + "dump\nrestore\nfocus on\nwait 1\ndump\n");
        EXPECT_EQ(dumps[0]["panels"]["panelPause"], true) << way;
        EXPECT_EQ(dumps[0]["back"]["game"], 2) << way;
        EXPECT_FLOAT_EQ(dumps[0]["timeScale"].get<float>(), 0.0f) << way;
        EXPECT_EQ(Last()["panels"]["panelPause"], true) << "coming back, the player resumes: " << way;
    }
    // Away again while a dialog of the pause panel is open: it stays as it is.
    Run("click SettingPause.ButHowtoPlay\nfocus off\nminimise\ndump\n");
    EXPECT_EQ(Last()["back"]["game"], 7);
    EXPECT_EQ(Last()["panels"]["panelHowtoPlay"], true);
    // The menu does not pause anything.
    Run("start\nfocus off\ndump\n");
    EXPECT_EQ(Last()["back"]["start"], 0);
}

}  // namespace
