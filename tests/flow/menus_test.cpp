// The main menu, its exit dialog and settings, the pause panel with its
// dialogs and the tutorial, and the one sound switch.
#include "tests/flow/flow_fixture.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/howto_play.h"
#include "flow/panel_setting_move.h"
#include "flow/setting_pause.h"
#include "flow/setting_start.h"
#include "game/control_sound.h"

namespace {

using testing_support::FlowTest;
using MenusTest = FlowTest;
using nlohmann::json;

// The click source is shared by the buttons and may still sound from an earlier press, so tests
// that need a clear answer call Stop() on it first. Both helpers need a started scene, since they
// go through ControlSound::instance.
bool ButtonSoundPlaying() { return brickvolley::ControlSound::instance->soundButton->isPlaying(); }
// One source, soundWin, is read to tell whether the sound switch has reached the audio.
bool Muted() { return brickvolley::ControlSound::instance->soundWin->mute; }

// Joins the log lines of a dump from index `first` on. Given the log size of an earlier dump it
// yields just what was logged since: with 12 lines then and 15 now, the last three. A `first` at
// or past the end gives an empty string.
std::string LogFrom(const json& dump, std::size_t first) {
    std::string lines;
    for (std::size_t index = first; index < dump["log"].size(); ++index) lines += dump["log"][index].get<std::string>() + "\n";
    return lines;
}

TEST_F(MenusTest, BothSettingsPanelsFlipTheOneSoundSwitch) {
    const struct {
        const char* open;
        const char* toggle;
        const char* label;
    } panels[] = {
        {"start\nclick SettingStart.Show\n", "click SettingStart.ButtonSound\n", "SettingStart"},
        {"start 1\nclick GameControll.ButtonPause\n", "click SettingPause.ButSound\n", "SettingPause"},
    };
    for (const auto& panel : panels) {
        // Each panel gets a fresh run and an empty dump list, so neither depends on how the other
        // left the switch.
        brickvolley::scenes::StartFreshRun(1);
        dumps.clear();
        Run(panel.open);
        // The label is looked up after the opening script has run, because starting a scene builds
        // new objects. Each lookup sets it only if its panel exists in that scene, and the assert
        // catches the case where neither does.
        engine::Text* text = nullptr;
        if (auto* menu = engine::SceneManager::FindObjectOfType<brickvolley::SettingStart>()) text = menu->textSound;
        if (auto* pause = engine::SceneManager::FindObjectOfType<brickvolley::SettingPause>()) text = pause->textSound;
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "Sound On") << panel.label;
        // One press has to change three things together: the label, the dumped switch and the mute
        // of the source. The second press must bring all three back.
        Run(std::string(panel.toggle) + "dump\n");
        EXPECT_EQ(text->text, "Sound Off") << panel.label;
        EXPECT_EQ(Last()["sound"], false);
        EXPECT_TRUE(Muted()) << panel.label;
        Run(std::string(panel.toggle) + "dump\n");
        EXPECT_EQ(text->text, "Sound On") << panel.label;
        EXPECT_EQ(Last()["sound"], true);
        EXPECT_FALSE(Muted()) << panel.label;
    }

    // Off in the menu is off in the level too, and the pause panel shows it so.
    Run("start\nclick SettingStart.Show\nclick SettingStart.ButtonSound\nclick PanelSettingMove.Move\nwait 1\n"
        "click level:1\nframes 2\n"
        "click GameControll.ButtonPause\n");
    // The switch was turned in the menu scene and is read here in the play scene, so it must
    // outlive the scene change.
    EXPECT_TRUE(Muted());
    EXPECT_EQ(engine::SceneManager::FindObjectOfType<brickvolley::SettingPause>()->textSound->text, "Sound Off");
}

TEST_F(MenusTest, TheSettingsCardSlidesInAndOutAndAlwaysFromTheSamePlace) {
    Run("start\n");
    auto* slide = engine::SceneManager::FindObjectOfType<brickvolley::PanelSettingMove>();
    auto* card = slide->gameObject().GetComponent<engine::RectTransform>();
    // The resting place is read before the first opening, and the later positions are measured
    // from it, so the test does not depend on the card's layout.
    const float hidden = card->anchoredPosition.x;
    Run("click SettingStart.Show\nframes 10\n");
    const float sliding = card->anchoredPosition.x;
    Run("frames 10\n");
    // The ten frames between the two readings take 10 / 60 s, which at 800 pixels a second is
    // about 133.3 pixels. Measuring from the tenth frame on keeps the start of the slide out of
    // the sum. The card moves left, so the earlier x is the larger one.
    EXPECT_NEAR(sliding - card->anchoredPosition.x, 10.0f * 800.0f / 60.0f, 0.01f) << "800 pixels a second";
    Run("wait 1\n");
    // The slide ends 500 pixels to the left; at 800 pixels a second that takes 0.625 s, well
    // within the second waited.
    EXPECT_FLOAT_EQ(card->anchoredPosition.x, hidden - 500.0f);

    Run("click PanelSettingMove.Move\nwait 1\ndump\n");
    EXPECT_FLOAT_EQ(card->anchoredPosition.x, hidden);
    EXPECT_EQ(Last()["panels"]["panelSetting"], false);

    // Closed at once by a tap beside the card, it still slides in to the same place next time.
    Run("click SettingStart.Show\nwait 1\nclick SettingStart.ButtonClose\ndump\nclick SettingStart.Show\nwait 1\n");
    EXPECT_EQ(Last()["panels"]["panelSetting"], false);
    // ButtonClose hides the panel without sliding the card back. If the next opening moved it
    // another 500 pixels from where it had stopped, it would end at hidden - 1000.
    EXPECT_FLOAT_EQ(card->anchoredPosition.x, hidden - 500.0f);
}

TEST_F(MenusTest, TheTutorialAlwaysOpensOnItsFirstSlide) {
    Run("start 1\nclick GameControll.ButtonPause\nclick SettingPause.ButHowtoPlay\ndump\n");
    auto* tutorial = engine::SceneManager::FindObjectOfType<brickvolley::HowtoPlay>();
    // In the play scene the back key's state is 7 with the tutorial open and 2 with only the pause
    // panel, as the check after closing shows.
    EXPECT_EQ(Last()["back"]["game"], 7);
    EXPECT_EQ(Last()["panels"]["howtoPlaySlide"], 1);
    EXPECT_EQ(tutorial->text->text, "1/9");
    EXPECT_FALSE(tutorial->butPrevious->activeSelf());
    EXPECT_TRUE(tutorial->butNext->activeSelf());
    EXPECT_TRUE(tutorial->tut1->activeSelf());
    EXPECT_FALSE(tutorial->tut2->activeSelf());

    // Eight presses lead from slide 1 to slide 9; `slide` is the number each press arrives at.
    for (int slide = 2; slide <= 9; ++slide) Run("click HowtoPlay.ButNext\n");
    EXPECT_EQ(tutorial->text->text, "9/9");
    EXPECT_TRUE(tutorial->tut9->activeSelf());
    EXPECT_FALSE(tutorial->tut8->activeSelf());
    EXPECT_FALSE(tutorial->butNext->activeSelf());
    EXPECT_TRUE(tutorial->butPrevious->activeSelf());

    // Next on the last slide changes nothing but still clicks; so does Previous on the first.
    brickvolley::ControlSound::instance->soundButton->Stop();
    // ButNext is called directly, since its button is hidden on the last slide and a scripted
    // click could not press it. The sound was stopped just before, so a playing source can only
    // come from this call.
    tutorial->ButNext();
    EXPECT_EQ(tutorial->state, 9);
    EXPECT_TRUE(ButtonSoundPlaying());

    // The tutorial is closed on slide 9 and opened again, so a leftover state would show up as
    // "9/9" or a hidden Next button.
    Run("click HowtoPlay.ButClose\ndump\nclick SettingPause.ButHowtoPlay\n");
    EXPECT_EQ(dumps.back()["back"]["game"], 2);
    EXPECT_EQ(tutorial->state, 1);
    EXPECT_EQ(tutorial->text->text, "1/9");
    EXPECT_FALSE(tutorial->butPrevious->activeSelf());
    EXPECT_TRUE(tutorial->butNext->activeSelf());
    brickvolley::ControlSound::instance->soundButton->Stop();
    // The mirror case: Previous is hidden on slide 1, so it too is called directly, and the state
    // must stay 1 and not drop to 0.
    tutorial->ButPrevious();
    EXPECT_EQ(tutorial->state, 1);
    EXPECT_TRUE(ButtonSoundPlaying());
}

TEST_F(MenusTest, NoInTheRestartDialogIsSilentNoInTheLeaveDialogClicks) {
    Run("start 1\nclick GameControll.ButtonPause\nclick SettingPause.ButRetry\n");
    // Earlier presses may have left the click sound playing, which would spoil the check for
    // silence below.
    brickvolley::ControlSound::instance->soundButton->Stop();
    // Both silent buttons are pressed before the one check, so a click from either would fail it.
    Run("click BackToRetry.ButNo\nclick SettingPause.ButtonMenu\n");
    EXPECT_FALSE(ButtonSoundPlaying()) << "neither the restart dialog's No nor the Menu button clicks";
    Run("click BackToMenu.ButtonNo\ndump\n");
    EXPECT_TRUE(ButtonSoundPlaying());
    // No in the leave dialog goes back one step, to the pause panel, and does not resume the game.
    EXPECT_EQ(Last()["back"]["game"], 2);
    EXPECT_EQ(Last()["panels"]["panelPause"], true);
}

TEST_F(MenusTest, ARestartFromThePauseRunsTheLevelAnewWithTimeRunning) {
    // Two volleys, so the board has stepped down and the score has moved.
    Run("start 1\npress 0.3 0\nrelease\nwait 6\npress -0.3 0\nrelease\nwait 6\ndump\n");
    // This and the count of hit bricks below are preconditions: if the volleys had changed
    // nothing, the restart would have nothing to undo and the checks after it would prove little.
    ASSERT_GE(Last()["game"]["slMoveNext"], 1);
    // Counts the bricks that were hit but still stand. The fixture gives each brick 30, so 1 to 29
    // means hit, 30 untouched and 0 an empty cell: for 0, 28, 30, 29 the result is 2.
    const auto hit = [](const json& dump) {
        return std::count_if(dump["valuesDim"].begin(), dump["valuesDim"].end(),
                             [](const json& number) { return number > 0 && number < 30; });
    };
    ASSERT_GT(hit(Last()), 0);
    Run("click GameControll.ButtonPause\nclick SettingPause.ButRetry\nclick BackToRetry.ButYes\ndump\n");
    const json& restarted = Last();
    EXPECT_FLOAT_EQ(restarted["timeScale"].get<float>(), 1.0f);
    EXPECT_EQ(restarted["back"]["game"], 0);
    EXPECT_EQ(restarted["scene"], 1) << "the same scene";
    EXPECT_EQ(restarted["game"]["levelPlaying"], 1);
    EXPECT_EQ(restarted["game"]["slMoveNext"], 0);
    EXPECT_EQ(restarted["game"]["score"], 0);
    EXPECT_EQ(hit(restarted), 0) << "every brick has its number back";
    // Three is the number the fixture writes for each level in ball_starting.
    EXPECT_EQ(restarted["game"]["totalBall"], 3) << "the level's full ball count";
    EXPECT_EQ(restarted["board"], json::array({0.0f, 0.0f}));
    EXPECT_EQ(restarted["panels"]["panelPause"], false);
    EXPECT_EQ(restarted["panels"]["panelBackToRetry"], false) << "nor does it stand over the next pause";
    // The level's single filled row has seven bricks between two empty cells, so exactly seven
    // pieces must be in play; more would mean that old ones stayed behind.
    EXPECT_EQ(restarted["pieces"].size(), 7u);
    // A second pause shows that the restart dialog was really closed and does not come up again
    // with the panel that holds it.
    Run("click GameControll.ButtonPause\ndump\n");
    EXPECT_EQ(Last()["panels"]["panelBackToRetry"], false);
}

TEST_F(MenusTest, LeavingForTheMenuHidesTheBannerBeforeTheSceneChanges) {
    // Level 3, past the first seconds: the interstitial the leave asks for is shown.
    Run("prefs set b 3\nstart 1\nwait 6\nclick GameControll.ButtonPause\nclick SettingPause.ButtonMenu\ndump\n"
        "click BackToMenu.ButtonYes\ndump\nframes 1\ndump\n");
    // dumps[0] has the leave dialog open, dumps[1] is taken right after Yes with the play scene
    // still loaded, and the last one follows a frame later in the menu.
    const json& asked = dumps[1];
    EXPECT_EQ(asked["scene"], 1) << "the menu comes at the end of the frame";
    // Only what Yes caused is searched, because banner or interstitial lines from earlier in the
    // run would upset the order.
    const std::string said = LogFrom(asked, dumps[0]["log"].size());
    const auto interstitial = said.find("showed i");
    const auto banner = said.find("ad sdk: banner:hide");
    // Both must be found before their places are compared: npos is the largest value, so a missing
    // banner line would pass the less-than check below.
    ASSERT_NE(interstitial, std::string::npos) << said;
    ASSERT_NE(banner, std::string::npos) << said;
    EXPECT_LT(interstitial, banner);
    EXPECT_FLOAT_EQ(asked["timeScale"].get<float>(), 1.0f);
    EXPECT_EQ(Last()["scene"], 2);
    EXPECT_EQ(Last()["back"]["start"], 0);
    EXPECT_EQ(Last()["pools"]["squarePooler"]["inUse"], 0) << "every piece went back to its pool";
}

TEST_F(MenusTest, MenuButtonsReachTheirServices) {
    Run("start\nclick StartGame.ButtonMoreGame\nclick StartGame.ButtonRate\nclick StartGame.OpenLeaderboards\ndump\n");
    // Of the three buttons pressed, only one asks for a link; the rating button opens the review
    // panel instead.
    EXPECT_EQ(Last()["links"]["requested"].size(), 1u);
    EXPECT_EQ(Last()["links"]["requested"][0].get<std::string>().rfind("https://", 0), 0u);
    EXPECT_EQ(Last()["back"]["start"], 2);
    EXPECT_EQ(Last()["panels"]["panelReview"], true);
    EXPECT_EQ(Last()["leaderboard"]["activations"], 1) << "the leaderboard signs the player in";

    // Without a network the no-internet window opens, and the leaderboard is still asked to show itself.
    engine::Network::SetMode(engine::Network::Mode::Offline);
    Run("click StartGame.OpenLeaderboards\nwait 0.6\ndump\n");
    // The first dump's log size marks where the online part ended, so the leaderboard call found
    // here was made offline.
    const std::string offline = LogFrom(Last(), dumps[0]["log"].size());
    EXPECT_EQ(Last()["panels"]["noInternet"], true);
    EXPECT_NE(offline.find("GooglePlayServices.ShowLeaderboardsUI"), std::string::npos) << offline;

    // The wallet opens the shop.
    Run("click NoInternet.CloseWindow\nwait 0.6\nclick StartGame.ButtonShop\nwait 0.6\ndump\n");
    EXPECT_EQ(Last()["panels"]["shop"], true);
    // The no-internet window was closed before the shop was opened, and it must not linger behind
    // it.
    EXPECT_EQ(Last()["panels"]["noInternet"], false);
}

TEST_F(MenusTest, TheExitDialogsYesQuitsTheGame) {
    Run("start\nclick StartGame.ButtonOutGame\ndump\nclick OutGame.ButtonYes\n");
    // The first dump is taken with the dialog open and Yes not yet pressed; state 1 is the back
    // key's value for that dialog.
    EXPECT_EQ(dumps[0]["panels"]["panelOutGame"], true);
    EXPECT_EQ(dumps[0]["back"]["start"], 1);
    // The quit is only requested and recorded, which lets the test go on and read the flag and the
    // exit code.
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_EQ(engine::Application::exitCode(), 0);
}

}  // namespace
