// A level from the keyboard: the arrows and the wheel turn the aim a degree a step, Space and Enter fire,
// R recalls, F fast-forwards the volley, and the end panel takes Enter for Next and R for Replay. Keys come
// in as the window hands them over (the script's `key`, the event system's wheel).
#include <cmath>

#include "engine/gfx/line_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/slider.h"
#include "flow/back_device_game.h"
#include "flow/control_endgame.h"
#include "flow/keyboard_play.h"
#include "tests/game/losing_fixture.h"

namespace {

using brickvolley::ControlEndgame;
using brickvolley::GameControll;
using brickvolley::KeyboardPlay;
using testing_support::Rows;

// Bricks of 1 stacked in the middle column: one shot straight up breaks them all.
void StackedBricks(const testing_support::LevelFolder& levels, int level, int bricks) {
    // Rows fill from index 8 downwards: 3 bricks take indices 8, 7 and 6. The count must not pass
    // 9, because row 9 would make the index -1, which the cast turns into a huge one.
    std::vector<std::string> codes = Rows(9);
    for (int row = 0; row < bricks; ++row) codes[static_cast<std::size_t>(8 - row)] = "0,0,0,0,1,0,0,0,0";
    // The same grid goes in for both arguments, so the middle column holds 1 in each.
    levels.Level(level, codes, codes);
}

// One script line per press, so a turn of n degrees is n separate key events; a count of 0 gives
// an empty script.
std::string Presses(const std::string& key, int count) {
    std::string lines;
    for (int press = 0; press < count; ++press) lines += "key " + key + "\n";
    return lines;
}

// Measured from the positive x axis towards positive y, so straight up, {0, 1}, is 90. Left
// therefore raises the number and Right lowers it.
float Degrees(engine::Vec2 direction) { return std::atan2(direction.y, direction.x) * 180.0f / 3.14159265f; }

class KeyboardPlayTest : public testing_support::LosingTest {
protected:
    bool FastForwardShown() const { return Dump()["fastForward"].get<bool>(); }
};

TEST_F(KeyboardPlayTest, ArrowsAndTheWheelTurnTheAimADegreeAStepAndSpaceFiresAlongIt) {
    levels.Write("ball_starting", "3\n");
    StackedBricks(levels, 1, 3);
    Start();
    GameControll& game = Game();
    // The aim starts straight up at 90 degrees, so three steps left make 93.
    Run(Presses("Left", 3));
    EXPECT_TRUE(game.shootBySlider) << "a key aim is a slider aim";
    EXPECT_TRUE(game.aimLine1->gameObject().activeSelf());
    EXPECT_NEAR(Degrees(game.direction), 93.0f, 0.01f);

    // The wheel over the board, as the window's event system hands it on when no list takes it.
    engine::EventSystem::QueueWheel({360.0f, 700.0f}, 2.0f);
    // The wheel event is only queued above; it takes a frame to be handled. Two notches to the
    // left then give 93 + 2 = 95.
    Frames(1);
    EXPECT_NEAR(Degrees(game.direction), 95.0f, 0.01f);
    Run(Presses("Right", 10));
    EXPECT_NEAR(Degrees(game.direction), 85.0f, 0.01f);
    EXPECT_TRUE(game.endTurn) << "turning never fires";

    // The aim stops at the slider's ends.
    Run(Presses("Right", 100));
    EXPECT_NEAR(Degrees(game.direction), KeyboardPlay::AngleOfSliderValue(1.0f), 0.01f);
    EXPECT_NEAR(game.slider->value(), 1.0f, 1e-4f);
    // Steps pressed beyond the end must not be stored up: the first press back moves the aim at
    // once, so two presses give exactly two degrees.
    Run(Presses("Left", 2));
    EXPECT_NEAR(Degrees(game.direction), KeyboardPlay::AngleOfSliderValue(1.0f) + 2.0f, 0.01f);

    // A copy taken before firing, so the last check compares the balls with the aim as it stood
    // when Space was pressed.
    const engine::Vec2 aimed = game.direction;
    Run("key Space\nframes 30\n");
    EXPECT_FALSE(game.endTurn);
    EXPECT_GT(game.ballShooted, 0);
    EXPECT_TRUE(brickvolley::BallControll::direction == aimed) << "the balls leave along the key aim";
}

TEST_F(KeyboardPlayTest, EnterFiresStraightUpWhenNothingWasTurned) {
    levels.Write("ball_starting", "1\n");
    StackedBricks(levels, 1, 1);
    Start();
    // With no turn made first, the direction must be exactly {0, 1}, hence the comparison without
    // a tolerance.
    Run("key Return\nframes 2\n");
    EXPECT_FALSE(Game().endTurn);
    EXPECT_TRUE(Game().direction == (engine::Vec2{0.0f, 1.0f}));
}

TEST_F(KeyboardPlayTest, FFastForwardsOnlyAVolleyAndRRecallsIt) {
    // Thirty balls and bricks of 500 keep the volley going long enough for F and R to arrive while
    // balls are still leaving.
    levels.Write("ball_starting", "30\n");
    levels.Level(1, {"1,0,0,0,0,0,0,0,1"}, {"500,0,0,0,0,0,0,0,500"});
    Start();
    GameControll& game = Game();
    Run("key f\n");
    EXPECT_FALSE(FastForwardShown()) << "between turns there is nothing to hurry";
    // The six frames let the volley get under way, since F is ignored while no turn is running.
    Run("key Space\nframes 6\nkey f\n");
    EXPECT_TRUE(FastForwardShown());
    EXPECT_TRUE(Dump()["panels"]["fastForward"]) << "the badge says so";
    Run("key f\n");
    EXPECT_FALSE(FastForwardShown()) << "F again: normal speed";
    Run("click FastForward.Toggle\n");
    EXPECT_TRUE(FastForwardShown()) << "the button beside Recall does the same";

    Run("key r\n");
    EXPECT_FALSE(game.shotBall) << "no ball leaves after the recall";
    // Gives up after 1200 frames, so a recall that never ends the turn fails here and does not
    // hang.
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 20));
    // Fewer than the 30 balls owned shows that the recall cut the volley short.
    EXPECT_LT(game.ballShooted, 30);
    EXPECT_FALSE(FastForwardShown()) << "the end of the turn ends it";
    EXPECT_FALSE(Dump()["panels"]["fastForward"]);
}

TEST_F(KeyboardPlayTest, KeysDoNothingBehindThePausePanel) {
    StackedBricks(levels, 1, 1);
    Start();
    Run("click GameControll.ButtonPause\nkey Left\nkey Space\n");
    EXPECT_FALSE(Game().shootBySlider);
    EXPECT_TRUE(Game().endTurn);
    EXPECT_EQ(Game().ballShooted, 0);
}

TEST_F(KeyboardPlayTest, EnterOnTheWinPanelGoesOnOnceAndROnTheLossPanelReplays) {
    // One line of balls for each level. Level 3 has to exist, or a second Enter could not skip to
    // it and the check on level 2 would prove nothing.
    levels.Write("ball_starting", "3\n3\n3\n");
    for (int level = 1; level <= 3; ++level) StackedBricks(levels, level, 1);
    Start();
    GameControll& game = Game();
    game.placementIntersAds = GameControll::AFTER;
    Run("key Space\n");
    ASSERT_TRUE(FramesUntil([&] { return game.panelEndgame->activeSelf(); }, 60 * 20));
    Run("key Return\nkey Return\nwait 1\n");
    EXPECT_EQ(GameControll::levelPlaying, 2) << "a second Enter while the next level loads does not skip one";
    EXPECT_FALSE(game.panelEndgame->activeSelf());

    // The loss is staged by clearing the flag and showing the panel by hand, which saves playing a
    // level to its end.
    ControlEndgame::win = false;
    game.panelEndgame->SetActive(true);
    // Enter comes first and must be ignored: if it acted as Next, the level would become 3. R then
    // closes the panel and keeps level 2.
    Run("key Return\nkey r\nwait 1\n");
    EXPECT_EQ(GameControll::levelPlaying, 2) << "no Next after a loss; R replays";
    EXPECT_FALSE(game.panelEndgame->activeSelf());
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 0);
}

}  // namespace
