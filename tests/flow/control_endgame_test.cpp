// The level end panel: a first win pays once, best stars only rise, the stars
// light one by one, a loss offers Replay, and the ways on.
#include "ads/ad_manager.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "flow/back_device_game.h"
#include "flow/control_endgame.h"
#include "game/effect_star.h"
#include "tests/game/losing_fixture.h"

namespace {

using brickvolley::AdManager;
using brickvolley::ControlEndgame;
using brickvolley::GameControll;
using testing_support::Diamonds;
using testing_support::GameTest;
using testing_support::Rows;

// Level 1 has a three-star score of 30: bricks of 1 stacked in the middle column, broken by one shot
// straight up, score 10, 30 or 60 for one, two or three of them.
void StackedBricks(const testing_support::LevelFolder& levels, int level, int bricks) {
    std::vector<std::string> codes = Rows(9);
    for (int row = 0; row < bricks; ++row) codes[static_cast<std::size_t>(8 - row)] = "0,0,0,0,1,0,0,0,0";
    levels.Level(level, codes, codes);
}

class EndgameTest : public testing_support::LosingTest {
protected:
    ControlEndgame& Panel() const { return *Game().panelEndgame->GetComponent<ControlEndgame>(); }
    // One shot straight up, then frames until the end panel is up.
    void ShootToTheEnd() {
        Run("press 0 3\nrelease\n");
        ASSERT_TRUE(FramesUntil([&] { return Game().panelEndgame->activeSelf(); }, 60 * 20));
    }
    nlohmann::json Shown() const { return Dump()["endgame"]; }
};

TEST_F(EndgameTest, AFirstWinPaysFiveOnceAndAReplayedWinPaysNothing) {
    levels.Write("ball_starting", "3\n3\n");
    StackedBricks(levels, 1, 2);
    StackedBricks(levels, 2, 1);
    Start();
    Game().placementIntersAds = GameControll::AFTER;
    ShootToTheEnd();
    nlohmann::json shown = Shown();
    EXPECT_TRUE(shown["win"]);
    EXPECT_EQ(shown["status"], "complete");
    EXPECT_EQ(Diamonds(), 5);
    EXPECT_EQ(engine::Preferences::GetInt("1gotDiamonds"), 1);
    EXPECT_EQ(engine::Preferences::GetInt("1"), 3) << "best stars";
    EXPECT_TRUE(shown["reward"]["active"]);
    EXPECT_EQ(shown["butNext"]["y"], -350.0f);
    EXPECT_TRUE(shown["butNext"]["active"]);
    EXPECT_TRUE(shown["butReplay"]["active"]) << "every win offers Replay";
    EXPECT_EQ(shown["butReplay"]["y"], -350.0f) << "level with Next";
    EXPECT_EQ(shown["unitStar"], 3);
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 3);
    EXPECT_EQ(Dump()["panels"]["shop"], false);
    const std::vector<std::string> names = testing_support::EventNames(Dump());
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "game_win");
    EXPECT_EQ(names.back(), "game_win_level");
    EXPECT_EQ(Dump()["events"].back()["params"]["level_number"], 1);

    // The stars light 0.5 s apart.
    const auto lit = [this] {
        int count = 0;
        const nlohmann::json now = Shown();
        for (const auto& star : now["stars"]) count += star.get<bool>() ? 1 : 0;
        return count;
    };
    // The stars light 0.5 s apart (each wait starts in the frame the last one ended).
    Frames(27);
    EXPECT_EQ(lit(), 0) << "at 0.45 s";
    Frames(9);
    for (int expected = 1; expected <= 3; ++expected) {
        EXPECT_EQ(lit(), expected) << "at " << 0.1f + expected * 0.5f << " s";
        Frames(30);
    }

    // Replay (as the pause panel's restart would) and win again: no diamonds, no reward, Next where the
    // reward stood.
    const int interstitials = AdManager::instance->interstitialRequests;
    Panel().ButtonRetry();
    EXPECT_EQ(AdManager::instance->interstitialRequests, interstitials + 1) << "placed after the panel";
    Run("wait 0.19\n");
    EXPECT_TRUE(Game().panelEndgame->activeSelf()) << "the replay waits 0.2 s for the interstitial";
    Run("wait 0.05\n");
    EXPECT_FALSE(Game().panelEndgame->activeSelf());
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 0);
    ShootToTheEnd();
    shown = Shown();
    EXPECT_EQ(Diamonds(), 5);
    EXPECT_FALSE(shown["reward"]["active"]);
    EXPECT_EQ(shown["butNext"]["y"], -220.0f);

    // Next leads on to level 2 with its own ball count.
    Game().placementIntersAds = GameControll::BEFORE;
    Run("click ControlEndgame.ButtonNext\nframes 1\n");
    EXPECT_FALSE(Game().panelEndgame->activeSelf()) << "with the interstitial before, Next acts at once";
    EXPECT_EQ(GameControll::levelPlaying, 2);
}

// A player who won with one star wants the other two: Replay stands beside Next, both can be pressed,
// and Replay plays the same level again.
TEST_F(EndgameTest, AOneStarWinOffersReplayBesideNext) {
    levels.Write("ball_starting", "3\n3\n");
    StackedBricks(levels, 1, 1);
    StackedBricks(levels, 2, 1);
    engine::Preferences::SetInt("1gotDiamonds", 1);  // Next in its higher place, without the reward
    Start();
    ShootToTheEnd();
    ASSERT_EQ(Game().star, 1);
    const nlohmann::json shown = Shown();
    EXPECT_TRUE(shown["butNext"]["active"]);
    EXPECT_EQ(shown["butNext"]["x"], 0.0f);
    EXPECT_EQ(shown["butNext"]["y"], -220.0f);
    ASSERT_TRUE(shown["butReplay"]["active"]);
    EXPECT_EQ(shown["butReplay"]["y"], -220.0f);
    // Beside Next, not on it.
    const auto edges = [](const engine::GameObject* button) {
        const float x = engine::AnchoredPosition(*button).x;
        const float half = button->GetComponent<engine::RectTransform>()->sizeDelta.x * 0.5f;
        return std::pair{x - half, x + half};
    };
    EXPECT_GT(edges(Panel().butReplay).first, edges(Panel().butNext).second);

    Run("click ControlEndgame.ButtonRetry\nwait 0.3\n");
    EXPECT_FALSE(Game().panelEndgame->activeSelf());
    EXPECT_EQ(GameControll::levelPlaying, 1);
    EXPECT_EQ(Game().score, 0);
    // A loss shows Replay alone, wide, in Next's place.
    Game().panelEndgame->SetActive(false);
    ControlEndgame::win = false;
    Game().panelEndgame->SetActive(true);
    EXPECT_EQ(Shown()["butReplay"]["x"], 0.0f);
    EXPECT_GT(edges(Panel().butReplay).second - edges(Panel().butReplay).first, 200.0f);
}

TEST_F(EndgameTest, BestStarsOnlyRise) {
    struct Case {
        int stored;
        int bricks;  // one brick is one star on level 1, two are three
        int expected;
    };
    for (const Case& entry : {Case{3, 1, 3}, Case{1, 2, 3}, Case{0, 1, 1}}) {
        SCOPED_TRACE(entry.stored);
        brickvolley::scenes::StartFreshRun(1);
        StackedBricks(levels, 1, entry.bricks);
        engine::Preferences::SetInt("1", entry.stored);
        Start();
        ShootToTheEnd();
        EXPECT_EQ(engine::Preferences::GetInt("1"), entry.expected);
    }
}

TEST_F(EndgameTest, ALossOffersReplayAndWritesNothing) {
    StackedBricks(levels, 1, 2);
    Start();
    ControlEndgame::win = false;
    Game().panelEndgame->SetActive(true);
    const nlohmann::json shown = Shown();
    EXPECT_EQ(shown["status"], "fail");
    EXPECT_FALSE(shown["butNext"]["active"]);
    EXPECT_TRUE(shown["butReplay"]["active"]);
    EXPECT_FALSE(shown["reward"]["active"]);
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_FALSE(engine::Preferences::HasKey("1gotDiamonds"));
    EXPECT_EQ(engine::Preferences::GetInt("1"), 0);
    EXPECT_EQ(testing_support::EventNames(Dump()).back(), "game_lose_level");
    Frames(120);
    EXPECT_EQ(Shown()["stars"], nlohmann::json({false, false, false}));
    EXPECT_EQ(Script("click ControlEndgame.ButtonNext\n"), 1) << "no Next after a loss";
}

TEST_F(EndgameTest, AStarCountOutsideOneToThreeKeepsTheLastOne) {
    StackedBricks(levels, 1, 2);
    Start();
    Panel().unitStar = 2;
    Game().star = 0;
    ControlEndgame::win = true;
    Game().panelEndgame->SetActive(true);
    EXPECT_EQ(Panel().unitStar, 2);
    Frames(90);
    EXPECT_EQ(Shown()["stars"], nlohmann::json({true, true, false}));
}

TEST_F(EndgameTest, TheLastLevelWonSaysSoAndOffersItAgain) {
    StackedBricks(levels, 1, 1);
    Start();
    ShootToTheEnd();
    const nlohmann::json shown = Shown();
    EXPECT_FALSE(shown["butNext"]["active"]);
    EXPECT_TRUE(shown["allCleared"]);
    EXPECT_TRUE(shown["butReplay"]["active"]);
    EXPECT_EQ(shown["butReplay"]["y"], -350.0f) << "in Next's place, under the reward";
    EXPECT_EQ(Script("click ControlEndgame.ButtonNext\n"), 1);
}

TEST_F(EndgameTest, CloseGoesToTheMenuAndItsButtonBackToPlay) {
    levels.Write("ball_starting", "3\n3\n");
    StackedBricks(levels, 1, 1);
    StackedBricks(levels, 2, 1);
    Start();
    Game().placementIntersAds = GameControll::AFTER;
    ShootToTheEnd();
    const int interstitials = AdManager::instance->interstitialRequests;
    Run("click ControlEndgame.ButtonClose\nframes 5\n");
    EXPECT_EQ(engine::SceneManager::ActiveScene().buildIndex(), 1) << "waits 0.2 s for the interstitial";
    EXPECT_EQ(AdManager::instance->interstitialRequests, interstitials + 1);
    Run("wait 0.3\ndump\n");
    EXPECT_EQ(dumps.back()["scene"], 2);
    EXPECT_EQ(dumps.back()["pools"]["squarePooler"]["inUse"], 0) << "every piece went back";
    Run("click StartGame.ButtonClassic\nframes 2\ndump\n");
    EXPECT_EQ(dumps.back()["scene"], 1);
    EXPECT_EQ(dumps.back()["game"]["levelPlaying"], 2) << "the menu plays the level the win unlocked";
}

TEST_F(EndgameTest, PausingOnAClearBoardRecordsTheWinAndTheEndPanelShowsIt) {
    // Three bricks: the first volley breaks them all while balls are still in the air.
    StackedBricks(levels, 1, 3);
    Start();
    ControlEndgame::win = false;  // as a lost level before it leaves the flag
    Run("press 0 3\nrelease\n");
    GameControll& game = Game();
    ASSERT_TRUE(FramesUntil([&] { return game.TestBoard() == GameControll::BoardState::Clear; }, 60 * 10));
    ASSERT_FALSE(game.ballEnd);
    Run("click GameControll.ButtonPause\n");
    EXPECT_EQ(engine::Preferences::GetInt("b"), 2);
    EXPECT_EQ(engine::Preferences::GetInt("1"), 3) << "best stars, through SetEndGame";
    EXPECT_EQ(testing_support::EventNames(Dump()).back(), "game_win_level");
    EXPECT_EQ(Diamonds(), 0) << "no reward without the panel";
    Run("click SettingPause.ButContinue\n");
    ASSERT_TRUE(FramesUntil([&] { return game.panelEndgame->activeSelf(); }, 60 * 20));
    EXPECT_EQ(Shown()["status"], "complete");
    EXPECT_EQ(Diamonds(), 5);
}

}  // namespace
