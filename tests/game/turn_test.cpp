// A whole turn: the volley, the balls coming home, the board step, the win.
#include "game_fixture.h"

#include "ads/ad_manager.h"
#include "ads/remote_settings_handler.h"
#include "engine/core/time.h"
#include "flow/back_device_game.h"
#include "game/item_laser.h"
#include "game/check_game_end_fail.h"

namespace {

using brickvolley::BallControll;
using brickvolley::GameControll;
using testing_support::GameTest;
using testing_support::Rows;

// A level of ten rows: a row of strong bricks on top of the board and one more row to come.
void StrongLevel(const testing_support::LevelFolder& levels, const std::string& balls) {
    // Rows are listed from the top, so of the ten rows the last nine fill the board. The single
    // brick is in row 8, the top row, at cell 76. The full row is row 9, cells 81 to 89, and
    // enters with the first step. At 500 hits apiece the bricks outlast the tests' volleys.
    levels.Write("ball_starting", balls + "\n");
    std::vector<std::string> codes{"1,1,1,1,1,1,1,1,1", "0,0,0,0,1,0,0,0,0"};
    std::vector<std::string> numbers{"500,500,500,500,500,500,500,500,500", "0,0,0,0,500,0,0,0,0"};
    for (const auto& row : Rows(8)) {
        codes.push_back(row);
        numbers.push_back(row);
    }
    levels.Level(1, codes, numbers);
}

TEST_F(GameTest, AVolleyReleasesOneBallPerStepAtLeastAnEighthOfASecondApartAndTheBoardSteps) {
    StrongLevel(levels, "25");
    Run("start 1\npress 0.3 0\nrelease\n");
    GameControll& game = Game();
    EXPECT_FALSE(game.endTurn);
    EXPECT_TRUE(game.groupBallComeBack->activeSelf());
    // Collects the game's own release times, so the spacing is measured on the values the game
    // works with and not on the frames in which the test notices them.
    std::vector<float> releases;
    int shot = 0;
    ASSERT_TRUE(FramesUntil([&] {
        // Runs inside the wait, looking for a new release. EXPECT is used here because ASSERT
        // returns without a value, which a lambda returning bool does not allow.
        if (game.ballShooted != shot) {
            EXPECT_EQ(game.ballShooted, shot + 1) << "one ball per physics step";
            shot = game.ballShooted;
            releases.push_back(game.previousTime);
            EXPECT_EQ(game.ballImageStart->activeSelf(), shot < 25) << "the picture goes with the last ball";
        }
        return shot == 25;
    }));
    ASSERT_EQ(releases.size(), 25u);
    for (std::size_t index = 1; index < releases.size(); ++index) {
        // The required gap is 0.08 s; the 1e-5 allows for float rounding in the subtraction.
        EXPECT_GT(releases[index] - releases[index - 1], 0.08f - 1e-5f) << index;
    }
    EXPECT_FALSE(game.shotBall);

    // A copy taken before the step, against which the new position is compared once the board has
    // moved.
    const engine::Vec2 boardBefore = game.ObjectPooling->transform().position().xy();
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 60)) << "the last ball home ends the turn";
    EXPECT_EQ(BallControll::ballEnd, 25);
    EXPECT_EQ(BallControll::ballEndShow, 25);
    EXPECT_FALSE(game.groupBallComeBack->activeSelf());
    EXPECT_TRUE(game.groupShootBall->activeSelf());
    // Nine rows of nine cells, the board as it was at the start: the turn has ended, but the step
    // has not yet brought in row 9.
    EXPECT_EQ(game.loaded, 81);

    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    const engine::Vec2 boardAfter = game.ObjectPooling->transform().position().xy();
    // Exact equality: the board must land on the row itself, because small remainders would add up
    // over the steps.
    EXPECT_TRUE(boardAfter == boardBefore - game.vectorUnit);
    EXPECT_EQ(game.slMoveNext, 1);
    // 81 + 9, one row more.
    EXPECT_EQ(game.loaded, 90);
    // Cell 85 (column 4 of the row that entered) stands at the top row's position.
    bool entered = false;
    // Kept in a variable, as the loop runs over a part of it and the saved text is read from it
    // afterwards.
    const nlohmann::json dump = Dump();
    for (const auto& piece : dump["pieces"]) {
        if (piece["stt"] != 85) continue;
        entered = true;
        // Cell 76 is 9 * 8 + 4, the same column in the top row. The board has moved down by one
        // row, so the new brick appears where that one stood at the start.
        EXPECT_FLOAT_EQ(piece["x"].get<float>(), game.posSpawnItem[76].x);
        EXPECT_FLOAT_EQ(piece["y"].get<float>(), game.posSpawnItem[76].y);
    }
    // Without this flag the test would pass with no piece 85 in the dump, as the checks in the
    // loop would not run.
    EXPECT_TRUE(entered);
    // The 81 codes have one digit each and 80 commas between them, which makes 161 characters.
    EXPECT_EQ(dump["prefs"]["h"].get<std::string>().size(), 2u * 81u - 1u) << "saved after the step, from cell 89 down to cell 9";
}

TEST_F(GameTest, TheBoardStepTakesItsWaitAndMovesAtThreeUnitsASecond) {
    StrongLevel(levels, "2");
    Run("start 1\n");
    GameControll& game = Game();
    const float start = engine::Time::time();
    // EndTurn() is called directly, without a volley. The flag has to be false first, or the wait
    // for it below would be over at once.
    game.endTurn = false;  // as after a shot
    game.EndTurn();
    Frames(1);
    EXPECT_TRUE(game.ObjectPooling->transform().position().xy() == engine::Vec2{}) << "still waiting";
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 120));
    // About 0.3 + 0.343 = 0.643 s, or some 39 frames, well inside the limit of 120. The tolerance
    // is two frames.
    EXPECT_EQ(game.slMoveNext, 1);
    // 0.3 s of wait plus 1.03 units at 3 units per second, to within a frame.
    EXPECT_NEAR(engine::Time::time() - start, 0.3f + 1.03f / 3.0f, 2.0f / 60.0f);
}

TEST_F(GameTest, EmptyRowsPassWithoutATurn) {
    // Nothing on the board; a brick five rows above it.
    std::vector<std::string> codes{"0,0,0,0,1,0,0,0,0"};
    // The brick's row is listed above 13 empty ones, so it is row 13: nine empty rows fill the
    // board and four more enter before it.
    std::vector<std::string> numbers{"0,0,0,0,5,0,0,0,0"};
    for (const auto& row : Rows(13)) {
        codes.push_back(row);
        numbers.push_back(row);
    }
    levels.Level(1, codes, numbers);
    Run("start 1\n");
    GameControll& game = Game();
    game.EndTurn();
    // Each step enters one row; the brick enters with the fifth step and stops the stepping.
    ASSERT_TRUE(FramesUntil([&] { return game.slMoveNext == 5 && game.endTurn; }, 60 * 10));
    // A second is longer than a step takes, so a sixth one would show.
    Frames(60);
    EXPECT_EQ(game.slMoveNext, 5);
    // 81 + 5 * 9 cells.
    EXPECT_EQ(game.loaded, 126);
    // The board stood empty for four steps, yet with a brick still to come that is not a win.
    EXPECT_FALSE(game.panelEndgame->activeSelf());
}

// One advert placement for a win. The two ratios go to the remote settings; unlocked and
// expectedUnlocked are the highest open level before and after. With panelAtOnce the end panel
// comes up in the frame of the win, otherwise an interstitial is requested and the panel follows
// 0.3 s later.
struct WinCase {
    const char* name;
    int before;
    int after;
    int unlocked;
    int expectedUnlocked;
    bool panelAtOnce;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const WinCase& entry, std::ostream* out) { *out << entry.name; }

class Winning : public GameTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(Winning, RecordsTheWinAndShowsTheEndPanel) {
    const WinCase& entry = GetParam();
    levels.Write("ball_starting", "2\n2\n");
    // Both levels are the same, one brick of 1 at the top of the middle column, so a volley
    // straight up wins.
    for (int level : {1, 2}) {
        std::vector<std::string> codes = Rows(8);
        std::vector<std::string> numbers = Rows(8);
        codes.insert(codes.begin(), "0,0,0,0,1,0,0,0,0");
        numbers.insert(numbers.begin(), "0,0,0,0,1,0,0,0,0");
        levels.Level(level, codes, numbers);
    }
    // Set before the start so that level 1 is played even in the case where level 5 is unlocked.
    GameControll::levelPlaying = 1;  // chosen in the level list
    Run("prefs set b " + std::to_string(entry.unlocked) + "\nstart 1\n");
    GameControll& game = Game();
    auto* remote = brickvolley::RemoteSettingsHandler::remoteSettingsHandler.get();
    remote->inters_ads_before_ratio = entry.before;
    remote->inters_ads_after_ratio = entry.after;
    // The ratios are changed after the scene has started, so the placement is drawn again from the
    // new ones. With one ratio at 0 the result does not depend on chance.
    game.SetAdsAfterOrBefore();
    // The later checks use the difference from this count, so requests made earlier do not matter.
    const int interstitials = brickvolley::AdManager::instance->interstitialRequests;
    Run("press 0 0\nrelease\n");
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 20));
    const float endedAt = engine::Time::time();
    // A win on level 1 raises an unlock of 1 to 2 but must leave an unlock of 5 alone.
    EXPECT_EQ(engine::Preferences::GetInt("b"), entry.expectedUnlocked);
    // A won level leaves nothing to resume.
    EXPECT_EQ(engine::Preferences::GetInt("j"), 0);
    EXPECT_TRUE(brickvolley::ControlEndgame::win);
    // A level end is being shown; the panel itself then sets its own state.
    EXPECT_EQ(brickvolley::BackDeviceGame::status, entry.panelAtOnce ? 3 : 10);
    ASSERT_TRUE(FramesUntil([&] { return game.panelEndgame->activeSelf(); }, 60));
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 3);
    // Measured from the frame in which the turn ended. At 60 frames a second 0.02 s leaves room
    // for one frame, while the delayed panel may be 1.5 frames off its 0.3 s.
    const float shownAfter = engine::Time::time() - endedAt;
    if (entry.panelAtOnce) {
        EXPECT_LT(shownAfter, 0.02f);
        EXPECT_EQ(brickvolley::AdManager::instance->interstitialRequests, interstitials);
    } else {
        EXPECT_NEAR(shownAfter, 0.3f, 1.5f / 60.0f);
        EXPECT_EQ(brickvolley::AdManager::instance->interstitialRequests, interstitials + 1);
    }
    EXPECT_EQ(game.slMoveNext, 0) << "a won turn does not step the board";
}

// The names become part of the test names, where GoogleTest accepts letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Placements, Winning,
                         ::testing::Values(WinCase{"before", 1, 0, 1, 2, false},
                                           WinCase{"after", 0, 1, 1, 2, true},
                                           WinCase{"both_ratios_zero_is_after", 0, 0, 1, 2, true},
                                           WinCase{"replaying_an_older_level", 0, 1, 5, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, OnlySpecialItemsLeftCountsAsAWin) {
    levels.Level(1, {"18,19,20,21,24,0,0,0,0"}, {"0,0,0,0,0,0,0,0,0"});
    Run("start 1\n");
    // None of the codes 18 to 21 and 24 has a number to shoot down, so they do not keep the level
    // open.
    EXPECT_EQ(Game().TestBoard(), GameControll::BoardState::Clear);
}

TEST_F(GameTest, TheComeBackButtonMidReleaseStopsTheVolleyAndEndsTheTurn) {
    StrongLevel(levels, "25");
    Run("start 1\npress 0.3 0\nrelease\nwait 0.5\n");
    GameControll& game = Game();
    // With at least 0.08 s between releases, half a second lets out a handful of the 25 balls. The
    // two checks below make sure that the recall really falls in the middle of the volley.
    const int released = game.ballShooted;
    ASSERT_GT(released, 2);
    ASSERT_LT(released, 25);
    // Read before the click, because the recall itself changes the counters.
    const int home = BallControll::ballEnd;
    Run("click GameControll.ButtonBallComeBack\n");
    EXPECT_FALSE(game.shotBall);
    // The balls not released count as home; the ones in the air count when they arrive.
    EXPECT_EQ(BallControll::ballEndShow, 25 - released + home);
    EXPECT_TRUE(game.ballImageEnd->activeSelf());
    EXPECT_FALSE(game.ballImageStart->activeSelf());
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 5));
    EXPECT_EQ(game.ballShooted, released) << "no ball left after the recall";
    // The turn's end and the last ball leaving the scene are waited for separately, as they need
    // not fall in the same frame.
    ASSERT_TRUE(FramesUntil([&] { return engine::SceneManager::CountActiveWithTag("ball") == 0; }, 60 * 5));
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    EXPECT_EQ(game.slMoveNext, 1);
    // Script() is used here since the refusal is the expected result: it returns 1 and leaves the
    // message in "error".
    EXPECT_EQ(Script("click GameControll.ButtonBallComeBack\n"), 1) << "the button is hidden between turns";
    EXPECT_NE(error.find("no shown, interactable button"), std::string::npos);
}

TEST_F(GameTest, TheComeBackButtonEndsATurnOfOneBall) {
    StrongLevel(levels, "1");
    Run("start 1\npress 0.3 0\nrelease\nframes 5\n");
    GameControll& game = Game();
    // The ball must still be out, otherwise the click would prove nothing.
    ASSERT_FALSE(game.ballEnd);
    Run("click GameControll.ButtonBallComeBack\nframes 3\n");
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 5));
    EXPECT_EQ(BallControll::ballEndShow, 1);
}

TEST_F(GameTest, TheComeBackButtonRightAfterTheFirstBallLeavesEndsTheTurn) {
    // The recalled ball is still at the launch point, so it is home at once, during the recall itself.
    // It once counted twice there (a recall before any landing counted one ball too many), and the
    // count of balls back passed the number released before the turn's end was first looked for.
    StrongLevel(levels, "3");
    Run("start 1\npress 0.3 0\nrelease\n");
    GameControll& game = Game();
    // Stops at the first release, so the other two balls are still waiting when the recall comes.
    ASSERT_TRUE(FramesUntil([&] { return game.ballShooted == 1; }, 60));
    Run("click GameControll.ButtonBallComeBack\n");
    EXPECT_EQ(BallControll::ballEnd, game.ballShooted) << "each ball counts once";
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 5)) << "the turn must end";
    // The two balls held back must not leave after the recall.
    EXPECT_EQ(game.ballShooted, 1);
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    EXPECT_EQ(game.slMoveNext, 1) << "and the board steps as after any turn";
}

TEST_F(GameTest, PausingStopsTimeAndRecordsAWinOnAClearBoard) {
    // Nine empty rows: there is nothing to shoot, and pausing is what brings the game to look at
    // the board. The unlock then goes from 1 to 2.
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\nclick GameControll.ButtonPause\n");
    GameControll& game = Game();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(game.panelPause->activeSelf());
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 2);
    EXPECT_EQ(engine::Preferences::GetInt("b"), 2) << "the board is clear";
    EXPECT_EQ(engine::Preferences::GetInt("j"), 0);
    // The script's wait still comes to an end while paused, but game time must not move; the
    // comparison is exact because a time scale of 0 adds nothing.
    const float frozen = engine::Time::time();
    Run("wait 1\n");
    EXPECT_EQ(engine::Time::time(), frozen);
    Run("click SettingPause.ButContinue\nwait 0.5\n");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(game.panelPause->activeSelf());
    EXPECT_GT(engine::Time::time(), frozen);
}

TEST_F(GameTest, PausingWithBricksLeftRecordsNothing) {
    StrongLevel(levels, "3");
    Run("start 1\nclick GameControll.ButtonPause\n");
    // The counterpart of the clear board: the unlock stays at 1, and the game stays resumable.
    EXPECT_EQ(engine::Preferences::GetInt("b"), 1);
    EXPECT_EQ(engine::Preferences::GetInt("j"), 1);
}

TEST_F(GameTest, ThePlacementDrawFollowsTheRemoteRatios) {
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\n");
    GameControll& game = Game();
    auto* remote = brickvolley::RemoteSettingsHandler::remoteSettingsHandler.get();
    struct Case {
        int before;
        int after;
        int expectedBefore;  // of 200 draws
    };
    // Ratios with a zero in them leave nothing to chance, so the counts must be exact. With both
    // at 0 the draw falls on "after".
    for (const Case& entry : std::vector<Case>{{0, 0, 0}, {1, 0, 200}, {0, 1, 0}}) {
        remote->inters_ads_before_ratio = entry.before;
        remote->inters_ads_after_ratio = entry.after;
        int before = 0;
        for (int draw = 0; draw < 200; ++draw) {
            game.SetAdsAfterOrBefore();
            before += game.placementIntersAds == GameControll::BEFORE ? 1 : 0;
        }
        EXPECT_EQ(before, entry.expectedBefore) << entry.before << "/" << entry.after;
    }
    // An even split over 2000 draws has a mean of 1000 and a standard deviation of about 22, so
    // the tolerance of 120 is more than five deviations wide and chance will hardly break it.
    remote->inters_ads_before_ratio = remote->inters_ads_after_ratio = 50;
    int before = 0;
    for (int draw = 0; draw < 2000; ++draw) {
        game.SetAdsAfterOrBefore();
        before += game.placementIntersAds == GameControll::BEFORE ? 1 : 0;
    }
    EXPECT_NEAR(before, 1000, 120);
}

}  // namespace

namespace {

TEST_F(GameTest, TheEndPanelLeadsOnToTheNextLevelOrReplaysThisOne) {
    // Different starting counts, so the 5 balls checked after Next show that level 2's own value
    // was loaded.
    levels.Write("ball_starting", "2\n5\n");
    std::vector<std::string> codes = Rows(8);
    std::vector<std::string> numbers = Rows(8);
    codes.insert(codes.begin(), "0,0,0,0,1,0,0,0,0");
    numbers.insert(numbers.begin(), "0,0,0,0,1,0,0,0,0");
    levels.Level(1, codes, numbers);
    levels.Level(2, {"1,1,0,0,0,0,0,0,0"}, {"3,3,0,0,0,0,0,0,0"});
    // No cross-promotion panel two seconds in: it would take the back key.
    Run("remote display_home_ads false\nstart 1\npress 0 0\nrelease\n");
    GameControll& game = Game();
    ASSERT_TRUE(FramesUntil([&] { return game.panelEndgame->activeSelf(); }, 60 * 20));
    Run("click ControlEndgame.ButtonNext\nwait 0.5\n");
    EXPECT_FALSE(game.panelEndgame->activeSelf());
    EXPECT_EQ(GameControll::levelPlaying, 2);
    EXPECT_EQ(GameControll::totalBall, 5);
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 0);
    // The new level starts with the board back at its origin, whatever steps came before.
    EXPECT_TRUE(game.ObjectPooling->transform().position().xy() == engine::Vec2{});
    // Level 2's two bricks, with no piece of level 1 left over.
    EXPECT_EQ(Dump()["pieces"].size(), 2u);
    EXPECT_TRUE(game.endTurn);

    // The last level: Next cannot be pressed, Replay starts it again.
    game.panelEndgame->SetActive(true);
    EXPECT_EQ(Script("click ControlEndgame.ButtonNext\n"), 1);
    Run("click ControlEndgame.ButtonRetry\nwait 0.5\n");
    EXPECT_EQ(GameControll::levelPlaying, 2);
    EXPECT_FALSE(game.panelEndgame->activeSelf());
    EXPECT_EQ(Dump()["pieces"].size(), 2u);
}

}  // namespace

namespace {

TEST_F(GameTest, AGrantedContinueLiftsTheBoardThreeSteps) {
    StrongLevel(levels, "2");
    Run("start 1\n");
    GameControll& game = Game();
    // One ordinary step first, so that the lift starts from a known state: one step down and 90
    // cells loaded.
    game.endTurn = false;
    game.EndTurn();
    ASSERT_TRUE(FramesUntil([&] { return game.slMoveNext == 1 && game.endTurn; }, 120));
    ASSERT_EQ(game.loaded, 90);
    engine::Preferences::SetInt("j", 0);  // as the danger line leaves it
    game.panelContinue->SetActive(true);
    // Copied before FinishAds() starts the lift; the target is worked out from it.
    const engine::Vec2 before = game.ObjectPooling->transform().position().xy();
    const float start = engine::Time::time();
    game.FinishAds();
    EXPECT_FALSE(game.panelContinue->activeSelf());
    EXPECT_EQ(brickvolley::CheckGameEndFail::checkWatchedVideos, 1);
    // From one step below the origin to two above it, so y goes from -1.03 to 2.06.
    const engine::Vec2 target = before + game.vectorUnit * 3.0f;
    ASSERT_TRUE(FramesUntil([&] { return game.ObjectPooling->transform().position().xy() == target; }, 120));
    // Half a second of wait, then three steps at 4.5 units a second, to within a frame.
    EXPECT_NEAR(engine::Time::time() - start, 0.5f + 3.0f * 1.03f / 4.5f, 2.0f / 60.0f);
    // The lift takes back three steps from both counts: 1 - 3 = -2, and 90 - 3 * 9 = 63 cells.
    EXPECT_EQ(game.slMoveNext, -2);
    EXPECT_EQ(game.loaded, 63);
    EXPECT_EQ(engine::Preferences::GetInt("j"), 1);
    EXPECT_TRUE(game.endTurn) << "the player may aim at once";
    // Both saved lists end with the two empty rows below the board.
    const std::string saved = engine::Preferences::GetString("h");
    // The text runs from the last cell to the first, so its end holds the lowest rows. Two rows of
    // nine cells, each written as ",0", take 36 characters.
    EXPECT_EQ(saved.substr(saved.size() - 36), std::string(",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
}

TEST_F(GameTest, DecliningTheContinueShowsTheLoss) {
    StrongLevel(levels, "2");
    Run("start 1\n");
    // The counterpart of FinishAds(): the offer is turned down, so the end panel shows a loss.
    Game().SkipAds();
    EXPECT_FALSE(brickvolley::ControlEndgame::win);
    EXPECT_TRUE(Game().panelEndgame->activeSelf());
}

}  // namespace

namespace {

TEST_F(GameTest, TheBoardStopsSteppingWhenNoRowIsLeftToEnter) {
    // A brick code stays in the cell data, but its brick is gone from the board (as the remover leaves it).
    levels.Level(1, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,5,0,0,0,0"});
    Run("start 1\n");
    GameControll& game = Game();
    // Switches the brick's object off without touching the cell data, so the two disagree: no
    // brick stands on the board, but its code is still there.
    Pools().squarePooler->DisableAllObject();
    game.endTurn = false;
    game.EndTurn();
    // A step takes about 0.64 s, so five seconds would have room for several more.
    Run("wait 5\n");
    EXPECT_EQ(game.slMoveNext, 1) << "one step for the turn, none of its own after that";
    EXPECT_TRUE(game.endTurn);
}

TEST_F(GameTest, ABeamReachesOnlyWhatStandsInItsLineWhenItFires) {
    // A vertical laser in the lowest row; the row that enters after the turn has a brick in its column.
    std::vector<std::string> codes{"0,0,0,0,1,0,0,0,0"};
    // Rows are listed from the top and there are ten: this brick of 5 is in row 9 and waits above
    // the board, the brick of 9 is in row 4, and the laser is in row 0. All three are in column 4.
    std::vector<std::string> numbers{"0,0,0,0,5,0,0,0,0"};
    for (int row = 0; row < 8; ++row) {
        codes.push_back(row == 4 ? "0,0,0,0,1,0,0,0,0" : "0,0,0,0,0,0,0,0,0");
        numbers.push_back(row == 4 ? "0,0,0,0,9,0,0,0,0" : "0,0,0,0,0,0,0,0,0");
    }
    codes.push_back("0,0,0,0,19,0,0,0,0");
    numbers.push_back("0,0,0,0,0,0,0,0,0");
    levels.Level(1, codes, numbers);
    Run("start 1\n");
    GameControll& game = Game();
    brickvolley::ItemLaser* laser = nullptr;
    // The pool also holds copies not in use; the level has a single vertical laser, so the active
    // copy is that one.
    for (engine::GameObject* copy : Pools().laserVerticalPooler->pooledObjects()) {
        if (copy->activeSelf()) laser = copy->GetComponent<brickvolley::ItemLaser>();
    }
    ASSERT_NE(laser, nullptr);
    // Fired directly, with no ball involved, so the change in the numbers comes from the beam
    // alone.
    laser->LaserVertical();
    Run("frames 2\n");
    // Cell 40 is 9 * 4 + 4, the brick in row 4.
    EXPECT_EQ((*GameControll::valuesDim)[40], 8) << "the brick in the beam's column takes one";
    game.endTurn = false;
    game.EndTurn();
    ASSERT_TRUE(FramesUntil([&] { return game.slMoveNext == 1; }, 120));
    Run("frames 5\n");
    // Cell 85 is 9 * 9 + 4. Its brick has now entered the laser's column, and its number must be
    // as the level gave it.
    EXPECT_EQ((*GameControll::valuesDim)[85], 5) << "the entering row was not in the line when the beam fired";
}

}  // namespace
