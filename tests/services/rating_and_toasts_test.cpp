// The rating prompt, the sister game's pop-up and the toasts.
#include "tests/game/game_fixture.h"

#include "ads/ad_manager.h"
#include "engine/os/network.h"
#include "engine/os/toast.h"
#include "scenes/service_panels.h"
#include "services/redirect.h"
#include "services/review_click_window.h"
#include "services/show_toast.h"
#include "engine/os/link_opener.h"

namespace {

using brickvolley::AdManager;
using brickvolley::ReviewClickWindow;
using brickvolley::ShowToast;
using testing_support::GameTest;
using testing_support::Rows;

// SetUp has already started the play scene, so the static instances read by the helpers exist when
// a test body begins. Tests that need the menu or another level start again from there.
class RatingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        levels.Level(1, Rows(9, "1"), Rows(9, "50"));
        Run("start 1\n");
    }
    // Asks for activity in the hierarchy, so a panel under an inactive parent counts as not shown.
    static bool PromptShown() { return ReviewClickWindow::instance->panel->activeInHierarchy(); }
    // Every dump command adds an entry, so this is the newest one; a script with a dump must have
    // run first.
    const nlohmann::json& Last() const { return dumps.back(); }
    // A running total, so tests compare it with a value taken beforehand.
    static int Interstitials() { return AdManager::instance->interstitialRequests; }
};

TEST_F(RatingTest, RateFromTheMenuOpensThePromptAndBothItsButtonsCloseItAskingForAnInterstitial) {
    Run("start\nclick StartGame.ButtonRate\ndump\n");
    EXPECT_EQ(Last()["panels"]["panelReview"], true);
    const int before = Interstitials();
    Run("click ReviewWindow.Click\ndump\n");
    EXPECT_EQ(Last()["panels"]["panelReview"], false);
    EXPECT_EQ(Interstitials(), before + 1);
    EXPECT_EQ(Last()["links"]["requested"], nlohmann::json::array({"https://play.google.com/store/apps/details?id=io.github.brickvolley"}));

    Run("click StartGame.ButtonRate\nclick ReviewClickWindow.Close\ndump\n");
    EXPECT_EQ(Last()["panels"]["panelReview"], false);
    // The count from before the first button is still the base, so the second button brings it to
    // two.
    EXPECT_EQ(Interstitials(), before + 2);
    EXPECT_EQ(Last()["links"]["requested"].size(), 1u) << "closing opens nothing";
}

TEST_F(RatingTest, ARedirectShowsItselfOnlyWhenAskedToAndOpensTheSisterGame) {
    engine::GameObject* canvas = engine::SceneManager::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // Each pop-up comes with its Redirect; they are told apart by the order they were built in.
    const auto popUps = [] {
        std::vector<engine::GameObject*> found;
        // Walks the scene at each call, because a second pop-up is added midway. Inactive pop-ups
        // are found too, through the component that refers to them.
        engine::SceneManager::ForEachObject([&found](engine::GameObject& object) {
            if (auto* redirect = object.GetComponent<brickvolley::Redirect>()) found.push_back(redirect->redirectPopUp);
        });
        return found;
    };
    brickvolley::scenes::BuildRedirect(*canvas, false);
    Run("frames 2\n");
    EXPECT_FALSE(popUps().at(0)->activeSelf());

    brickvolley::scenes::BuildRedirect(*canvas, true);
    Run("frames 2\n");
    engine::GameObject* shown = popUps().at(1);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(canvas->children().back(), shown);  // in front of its siblings
    EXPECT_FALSE(popUps().at(0)->activeSelf());
    Run("click Redirect.Click\n");
    EXPECT_EQ(engine::LinkOpener::Opened(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=io.github.brickvolley.blockdrop"});
}

TEST_F(RatingTest, TheLevelStartPromptOpensOnceAtLevelEightWithTheNetwork) {
    // Fixes the network state whatever the machine has. The mode is static, so the last line of
    // the test puts it back for the tests that follow.
    engine::Network::SetMode(engine::Network::Mode::Online);
    // SetUp wrote level 1, so levels 1 to 9 now exist, matched by the nine lines of ball_starting
    // below.
    for (int level = 2; level <= 9; ++level) levels.Level(level, Rows(9, "1"), Rows(9, "50"));
    levels.Write("ball_starting", "3\n3\n3\n3\n3\n3\n3\n3\n3\n");
    // The 1 in the start command is the scene; the level played is taken from here, so it is set
    // first.
    brickvolley::GameControll::levelPlaying = 8;
    Run("prefs set b 9\nstart 1\n");
    EXPECT_TRUE(PromptShown());
    // The preference is stored while the prompt is still open, before either button is pressed.
    EXPECT_EQ(Dump()["prefs"]["hasreviewedd"], 1);
    Run("click ReviewClickWindow.Close\nstart 1\n");
    EXPECT_FALSE(PromptShown());
    engine::Network::SetMode(engine::Network::Mode::System);
}

TEST_F(RatingTest, TwoQuickToastsShowTwiceTheSecondTextEachOnTheUiThread) {
    // Belongs to the scene SetUp started, so it must not be used after the start command near the
    // end.
    ShowToast& toasts = *ShowToast::Instance;
    toasts.showToastOnUiThread("You received 5 diamonds. Enjoy!");
    toasts.showToastOnUiThread("You received 5 diamonds. Enjoy!");
    EXPECT_TRUE(engine::Toast::Shown().empty());  // the second step has not run yet
    Run("frames 1\n");
    const nlohmann::json shown = Dump()["toasts"]["shown"];
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["text"], "You received 5 diamonds. Enjoy!");
    EXPECT_EQ(shown[1]["text"], "You received 5 diamonds. Enjoy!");
    EXPECT_EQ(shown[0]["duration"], "short");
    // One line for each toast shows that both second steps ran, not one for the two.
    EXPECT_EQ(std::count(engine::log::Lines().begin(), engine::log::Lines().end(), "Running on UI thread"), 2);

    // The text is read when the second step runs: a later request overwrites an earlier one still waiting.
    toasts.showToastOnUiThread("first");
    toasts.showToastOnUiThread("second");
    Run("frames 1\n");
    // The list of shown toasts keeps growing over the test: two from before and two now, so the
    // new ones are at 2 and 3.
    ASSERT_EQ(engine::Toast::Shown().size(), 4u);
    EXPECT_EQ(engine::Toast::Shown()[2].text(), "second");
    EXPECT_EQ(engine::Toast::Shown()[3].text(), "second");

    // A toast whose scene went before its second step ran is shown all the same, with the text it was asked for.
    toasts.showToastOnUiThread("kept");
    // The scene is replaced before any frame has run the waiting step.
    Run("start 1\nframes 1\n");
    ASSERT_EQ(engine::Toast::Shown().size(), 5u);
    EXPECT_EQ(engine::Toast::Shown()[4].text(), "kept");
}

}  // namespace
