// Turn-cycle faults found when the game was first played as a new player
// would: each test here failed before its mend.
#include <cmath>

#include "engine/gfx/text_mesh.h"
#include "game/check_game_end_fail.h"
#include "tests/game/losing_fixture.h"

namespace {

using brickvolley::BallControll;
using brickvolley::GameControll;
using testing_support::BricksInRow;
using testing_support::EndTurnNow;
using testing_support::LosingTest;
using testing_support::Rows;

// How far the board stands from its grid, in steps: 0 when it rests on a row.
float OffGrid(const GameControll& game) {
    // The board moves down, so its y is negated to count steps. With a step of 1.03, y = -1.545 is
    // 1.5 steps and gives 0.5, the largest possible result; y = 2.06, two steps up, is -2 and
    // gives 0.
    const float steps = -game.ObjectPooling->transform().position().y / game.vectorUnit.y;
    return std::fabs(steps - std::round(steps));
}

TEST_F(LosingTest, AVolleyOfOneBallEndsByItselfAndTheLevelPlaysOn) {
    levels.Write("ball_starting", "1\n");
    BricksInRow(levels, 1, 6, "500");
    Start();
    GameControll& game = Game();
    // The second pass shows that the first turn left the game ready for another volley. The bricks
    // of 500 outlast both.
    for (int turn = 1; turn <= 2; ++turn) {
        SCOPED_TRACE(turn);
        Run("press 0.5 0\nrelease\n");
        ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 20)) << "the one ball home ends the turn";
        ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
        EXPECT_EQ(game.slMoveNext, turn);
        EXPECT_EQ(game.txtSllBallStart->text, "x1");
    }
}

TEST_F(LosingTest, NoVolleyDuringTheBoardsOwnStepsSoItAlwaysRestsOnItsGrid) {
    // The board starts empty; two empty rows come first, then a row with a brick.
    std::vector<std::string> codes{"0,0,0,0,1,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0"};
    // Listed from the top, above nine empty rows that fill the board: the steps bring in rows 9
    // and 10, both empty, and then row 11 with the brick. One ended turn therefore takes three
    // steps.
    std::vector<std::string> numbers{"0,0,0,0,9,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0"};
    for (const auto& row : Rows(9)) {
        codes.push_back(row);
        numbers.push_back(row);
    }
    levels.Level(1, codes, numbers);
    Start();
    GameControll& game = Game();
    EndTurnNow(game);
    ASSERT_TRUE(FramesUntil([&] { return game.slMoveNext == 1; }, 120));
    Frames(30);  // the second step, which the board takes by itself, is under way
    ASSERT_GT(OffGrid(game), 0.05f);
    // Script() is used and its result ignored, since the click may be refused while the button is
    // hidden.
    Script("press 0.3 0\nrelease\nframes 5\nclick GameControll.ButtonBallComeBack\n");
    EXPECT_EQ(game.ballShooted, 0) << "the player aims once the board has come to rest";
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn && game.slMoveNext == 3; }, 60 * 20));
    // Five quiet seconds would expose a further step or a late movement.
    Frames(60 * 5);
    EXPECT_LT(OffGrid(game), 1e-4f) << "board at " << game.ObjectPooling->transform().position().y;
    EXPECT_EQ(game.slMoveNext, 3);
}

TEST_F(LosingTest, AContinueTakenAtOnceLiftsTheBoardFromWhereItsStepCameToRest) {
    BricksInRow(levels, 1, 0);
    Start();
    GameControll& game = Game();
    EndTurnNow(game);
    ASSERT_TRUE(FramesUntil([&] { return game.panelContinue->activeSelf(); }, 120));
    ASSERT_GT(OffGrid(game), 0.05f) << "the offer opens while the board still steps";
    game.FinishAds();
    Script("press 0.3 0\nrelease\nframes 3\nclick GameControll.ButtonBallComeBack\n");
    EXPECT_EQ(game.ballShooted, 0) << "no volley during the lift";
    EXPECT_FALSE(game.endTurn);
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    // One step down and three up: 1 - 3 = -2, so the board rests two steps above its starting
    // height, as the y below confirms.
    EXPECT_EQ(game.slMoveNext, -2);
    EXPECT_LT(OffGrid(game), 1e-4f);
    EXPECT_FLOAT_EQ(game.ObjectPooling->transform().position().y, 2.0f * game.vectorUnit.y);
    EXPECT_EQ(engine::Preferences::GetInt("j"), 1);
}

TEST_F(LosingTest, ALiftCutShortByAVolleysEndLeavesThePlayerFreeToAim) {
    BricksInRow(levels, 1, 0);
    Start();
    GameControll& game = Game();
    EndTurnNow(game);
    ASSERT_TRUE(FramesUntil([&] { return game.panelContinue->activeSelf() && game.endTurn; }, 120));
    // A pointer that reaches the board past the offer fires a volley; the continue comes while it flies, and its
    // recall ends the volley, and with it every routine of the controller, the lift among them.
    Script("press 0.3 0\nrelease\nframes 20\n");
    ASSERT_GT(game.ballShooted, 0);
    game.FinishAds();
    Run("wait 0.7\nclick GameControll.ButtonBallComeBack\n");
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 10)) << "aiming stays blocked after the lift ended";
}

TEST_F(LosingTest, ARecallBeforeAnyBallLandedCountsEveryBallOnce) {
    levels.Write("ball_starting", "25\n");
    BricksInRow(levels, 1, 8, "500");
    Start();
    Run("press 0.3 0\nrelease\nwait 0.3\n");
    GameControll& game = Game();
    // The case needs balls in the air and none home, so both conditions are checked before the
    // recall.
    ASSERT_EQ(BallControll::ballEnd, 0);
    ASSERT_GT(game.ballShooted, 1);
    Run("click GameControll.ButtonBallComeBack\n");
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 10));
    EXPECT_EQ(game.txtSllBallEnd->text, "x25");
    // Balls still unreleased and balls called back from the air must add up to 25, with none
    // counted twice.
    EXPECT_EQ(BallControll::ballEndShow, 25);
    EXPECT_EQ(GameControll::totalBall, 25);
    EXPECT_EQ(game.txtSllBallStart->text, "x25");
}

}  // namespace
