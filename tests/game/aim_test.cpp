// Aiming by touch and by slider: the aim ray, the lines, the ghost ball.
#include "game_fixture.h"

#include "engine/gfx/line_renderer.h"
#include "engine/input/input.h"
#include "engine/ui/slider.h"

namespace {

using brickvolley::GameControll;
using testing_support::GameTest;
using testing_support::Rows;

// Measures the first segment only, in world units, so the line must have at least two points.
float LineLength(const engine::LineRenderer& line) {
    return (line.GetPosition(1) - line.GetPosition(0)).Length();
}

TEST_F(GameTest, TheSliderDirectionIsNotOfUnitLength) {
    struct Case {
        float value;
        engine::Vec2 direction;
    };
    for (const Case& entry : std::vector<Case>{{0.5f, {0.0f, 1.0f}}, {0.0f, {-1.0f, 0.1f}}, {1.0f, {1.0f, 0.1f}}}) {
        const engine::Vec2 direction = GameControll::SliderDirection(entry.value);
        EXPECT_FLOAT_EQ(direction.x, entry.direction.x);
        EXPECT_FLOAT_EQ(direction.y, entry.direction.y);
    }
    // At the end of the slider the direction is (1, 0.1), of length √1.01, about 1.005. At 0.15 it
    // is about 0.9, so the length falls on both sides of one.
    EXPECT_NEAR(GameControll::SliderDirection(1.0f).Length(), 1.005f, 0.001f);
    EXPECT_NEAR(GameControll::SliderDirection(0.15f).Length(), 0.9f, 0.01f);
}

TEST_F(GameTest, ATouchAimDrawsTheLineTheReboundAndTheGhostBall) {
    levels.Level(1, Rows(9), Rows(9));
    // Pressed without a release, so the aim stays up while it is examined.
    Run("start 1\npress 4 -2\n");
    GameControll& game = Game();
    EXPECT_TRUE(game.down);
    EXPECT_TRUE(game.aimLine1->gameObject().activeSelf());
    EXPECT_TRUE(game.ballDim->activeSelf());
    ASSERT_TRUE(game.pointDim);
    const engine::Vec2 hit = game.pointDim.point;
    // From the launch point (0, -5.445) through (4, -2) the ray climbs 3.445 over 4 units, so it
    // meets x = 4.68 at a height of about -1.4.
    EXPECT_NEAR(hit.x, 4.68f, 0.02f) << "the ray stops at the right wall";
    EXPECT_TRUE(game.aimLine1->GetPosition(0).xy() == game.posBallFirst);
    EXPECT_TRUE(game.ballDim->transform().position().xy() == hit);
    EXPECT_NEAR(LineLength(*game.aimLine2), 2.0f, 1e-4f) << "the touch aim's rebound is two units";
    EXPECT_LT(game.aimLine2->GetPosition(1).x, hit.x) << "the rebound turns back from the wall";
    EXPECT_EQ(game.baseScore, 10);

    // The exit comes before the release, and that order is what cancels the shot; the wait gives a
    // wrongly fired volley time to show.
    Run("exit\nrelease\nwait 0.5\n");
    EXPECT_FALSE(game.down);
    EXPECT_FALSE(game.ballDim->activeSelf());
    EXPECT_FALSE(game.aimLine1->gameObject().activeSelf());
    EXPECT_EQ(game.ballShooted, 0) << "a release after the pointer left fires nothing";
    EXPECT_TRUE(game.endTurn);
}

TEST_F(GameTest, ALowAimFreezesTheDirectionUntilTheFingerMovesBackUp) {
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\npress 1 3\n");
    GameControll& game = Game();
    const engine::Vec2 aimed = game.direction;
    // Dragging almost flat: this drag still aims, but its ray's first hit lies below -4.8 ...
    Run("drag 4 -5.3\n");
    const engine::Vec2 low = game.direction;
    EXPECT_FALSE(low == aimed);
    EXPECT_LE(game.pointDim.point.y, -4.8f);
    // ... so the drags after it leave the direction alone.
    Run("drag 4 -5.35\ndrag -4 -5.3\n");
    // Exact equality on purpose: even the drag to the opposite side must not turn the aim.
    EXPECT_TRUE(game.direction == low);
    // The same point is dragged twice, because the limit looks at the ray left by the drag before;
    // by the second one the direction follows again.
    Run("drag -2 3\ndrag -2 3\n");
    EXPECT_LT(game.direction.x, 0.0f) << "a wall ray above the line lets the aim follow again";
    Run("release\n");
    EXPECT_EQ(game.totalBallNow, 3);
}

TEST_F(GameTest, ASliderAimDrawsAShorterReboundAndFiresOnRelease) {
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\nslider down\nslider 0.8\n");
    GameControll& game = Game();
    EXPECT_TRUE(game.shootBySlider);
    EXPECT_EQ(game.phyMaterial->bounciness, 1.0f);
    EXPECT_TRUE(game.direction == GameControll::SliderDirection(0.8f));
    // Half the length of the touch aim's rebound, which is two units.
    EXPECT_NEAR(LineLength(*game.aimLine2), 1.0f, 1e-4f);
    Run("slider up\nwait 0.5\n");
    EXPECT_FALSE(game.shootBySlider);
    EXPECT_FALSE(game.endTurn);
    EXPECT_EQ(game.ballShooted, 3);
    // The slider is read only once all balls are down, as it is the end of the turn, not the
    // release, that puts it back.
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 20));
    EXPECT_FLOAT_EQ(game.slider->value(), 0.5f) << "the slider returns to the middle at the end of the turn";
}

TEST_F(GameTest, ScriptPointsOutsideTheScreenAreClampedToItsEdge) {
    levels.Level(1, Rows(9), Rows(9));
    Run("start 1\npress 400 3\n");
    const engine::Vec2 pointer = engine::Input::PointerWorldPosition();
    // Only the coordinate outside the screen is moved: x goes from 400 to the edge at 4.8, and y
    // stays at 3.
    EXPECT_NEAR(pointer.x, 4.8f, 1e-3f);
    EXPECT_NEAR(pointer.y, 3.0f, 1e-3f);
}

}  // namespace

namespace {

// An aim stopped by the back key, the pause button or another window fires nothing on its release; the next
// press aims again and fires.
TEST_F(GameTest, AnAimCancelledByAPauseFiresNothingUntilTheNextPress) {
    struct Case {
        const char* stop;     // what stops the aim
        const char* resume;   // back to play
        const char* aim;      // the aim it stops, and what would fire it
        const char* release;
    };
    const Case cases[] = {
        {"back\n", "back\n", "press 2 0\ndrag 1 0\n", "release\n"},
        {"click GameControll.ButtonPause\n", "click SettingPause.ButContinue\n", "press 2 0\n", "release\n"},
        {"focus off\n", "focus on\nclick SettingPause.ButContinue\n", "slider down\nslider 0.3\n", "slider up\n"},
        {"minimise\n", "restore\nclick SettingPause.ButContinue\n", "press -2 0\n", "release\n"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.stop);
        // Each case pauses the game its own way, so each starts from a fresh run with its level
        // written again.
        brickvolley::scenes::StartFreshRun(1);
        levels.Level(1, Rows(9), Rows(9));
        Run(std::string("remote display_home_ads false\nstart 1\nwait 0.2\n") + entry.aim + entry.stop);
        GameControll& game = Game();
        EXPECT_FALSE(game.down);
        EXPECT_FALSE(game.shootBySlider);
        EXPECT_FALSE(game.aimLine1->gameObject().activeSelf()) << "the aim line is gone with the aim";
        EXPECT_FALSE(game.ballDim->activeSelf());
        // The release arrives while the game is still stopped, before the resume, as when a finger
        // lifts during the pause.
        Run(std::string(entry.release) + entry.resume + "wait 0.5\n");
        EXPECT_TRUE(game.endTurn) << "no volley left";
        EXPECT_EQ(game.ballShooted, 0);
        // The same aim, this time released without a stop, does fire. That shows the zero above
        // came from the cancelling and not from an aim that could not shoot.
        Run(std::string(entry.aim) + entry.release + "wait 0.5\n");
        EXPECT_FALSE(game.endTurn) << "the next aim fires";
        EXPECT_GT(game.ballShooted, 0);
    }
}

}  // namespace
