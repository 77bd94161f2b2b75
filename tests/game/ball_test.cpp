// The ball: the stall guard, landing, and the recall.
#include "game_fixture.h"

#include "engine/gfx/text_mesh.h"
#include "engine/physics/physics2d.h"

namespace {

using brickvolley::BallControll;
using testing_support::GameTest;
using testing_support::Rows;

TEST(BallControllTest, TheStallGuardPushesNearlyFlatFlightsOut) {
    struct Case {
        engine::Vec2 velocity;
        engine::Vec2 expected;
    };
    for (const Case& entry : std::vector<Case>{
             {{0.2f, 8.0f}, {1.0f, 8.0f}},
             {{0.0f, 8.0f}, {-1.0f, 8.0f}},  // zero takes both horizontal rules; the second wins
             {{-0.3f, 8.0f}, {-1.0f, 8.0f}},
             {{0.2f, 0.3f}, {0.2f, 1.0f}},   // the last vertical rule wins and keeps the old x
             {{5.0f, -0.2f}, {5.0f, -1.0f}},
             {{5.0f, 0.0f}, {5.0f, -1.0f}},
             {{3.0f, 4.0f}, {3.0f, 4.0f}},
             {{-0.5f, 0.5f}, {-0.5f, 0.5f}},
         }) {
        const engine::Vec2 result = BallControll::StallGuard(entry.velocity);
        EXPECT_FLOAT_EQ(result.x, entry.expected.x) << entry.velocity.x << "," << entry.velocity.y;
        EXPECT_FLOAT_EQ(result.y, entry.expected.y) << entry.velocity.x << "," << entry.velocity.y;
    }
}

TEST_F(GameTest, TheFirstBallDownFixesTheNextLaunchPointAndVanishes) {
    // One strong brick in the top-left corner keeps the level going after the turn.
    std::vector<std::string> codes = Rows(9);
    std::vector<std::string> numbers = Rows(9);
    codes.front() = "1,0,0,0,0,0,0,0,0";
    numbers.front() = "900,0,0,0,0,0,0,0,0";
    levels.Level(1, codes, numbers);
    levels.Write("ball_starting", "3\n");
    Run("start 1\npress 3 2\nrelease\n");
    auto& game = Game();
    std::vector<engine::GameObject*> balls;
    ASSERT_TRUE(FramesUntil([&] {
        if (balls.empty()) balls = engine::SceneManager::FindGameObjectsWithTag("ball");
        return BallControll::ballEnd == 1;
    }, 60 * 20));
    // The first ball down vanishes where it touched the floor, and that is where the next turn starts.
    ASSERT_FALSE(balls.empty());
    engine::GameObject* first = balls.front();
    EXPECT_FALSE(first->activeSelf());
    const float landedAt = first->transform().position().x;
    EXPECT_GT(std::abs(landedAt), 0.05f) << "aimed off to the side, it lands away from the old launch point";
    EXPECT_FLOAT_EQ(BallControll::posEnd.x, landedAt);
    EXPECT_FLOAT_EQ(BallControll::posEnd.y, -5.445f);
    EXPECT_FLOAT_EQ(game.ballImageEnd->transform().position().x, landedAt);
    EXPECT_TRUE(game.ballImageEnd->activeSelf());
    EXPECT_EQ(game.txtSllBallEnd->text, "x1");
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 20));
    EXPECT_EQ(game.txtSllBallEnd->text, "x3");
    EXPECT_EQ(engine::SceneManager::CountActiveWithTag("ball"), 0);

    // Fired straight up, the next volley leaves from the landing point.
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    Run("press " + std::to_string(landedAt) + " 3\nrelease\nframes 10\n");
    const std::vector<engine::GameObject*> next = engine::SceneManager::FindGameObjectsWithTag("ball");
    ASSERT_FALSE(next.empty());
    EXPECT_NEAR(next.front()->transform().position().x, landedAt, 1e-3f);
    EXPECT_GT(next.front()->transform().position().y, -5.445f);
}

TEST_F(GameTest, BallsSubscribeExactlyWhileActive) {
    levels.Level(1, Rows(9), Rows(9));
    levels.Write("ball_starting", "5\n");
    Run("start 1\npress 0.5 2\nrelease\nwait 0.3\n");
    const std::size_t flying = engine::SceneManager::CountActiveWithTag("ball");
    ASSERT_GT(flying, 0u);
    EXPECT_EQ(brickvolley::GameControll::eventX2.ListenerCount(), flying);
    EXPECT_EQ(brickvolley::GameControll::eventBallComeBack.ListenerCount(), flying);
    Pools().OffAllObject();
    EXPECT_EQ(brickvolley::GameControll::eventX2.ListenerCount(), 0u);
    EXPECT_EQ(brickvolley::GameControll::eventBallComeBack.ListenerCount(), 0u);
}

TEST_F(GameTest, ARecallBeforeAnyLandingKeepsTheLaunchPoint) {
    levels.Level(1, {"1,1,1,1,1,1,1,1,1"}, {"900,900,900,900,900,900,900,900,900"});
    levels.Write("ball_starting", "4\n");
    Run("start 1\npress 1 0\nrelease\nwait 0.4\n");
    auto& game = Game();
    ASSERT_EQ(game.ballShooted, 4);
    ASSERT_EQ(BallControll::ballEnd, 0);
    Run("click GameControll.ButtonBallComeBack\n");
    // The first recalled ball counts as the first one down (the last one released may already be home).
    EXPECT_GE(BallControll::ballEnd, 1);
    EXPECT_TRUE(game.posBallFirst == engine::Vec2(0.0f, -5.445f));
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 5));
    ASSERT_TRUE(FramesUntil([] { return engine::SceneManager::CountActiveWithTag("ball") == 0; }, 60 * 5));
    EXPECT_TRUE(game.posBallFirst == engine::Vec2(0.0f, -5.445f));
}

TEST_F(GameTest, TheSpeedUpDoublesFlyingBallsAndLaterReleases) {
    levels.Level(1, {"1,1,1,1,1,1,1,1,1"}, {"9000,9000,9000,9000,9000,9000,9000,9000,9000"});
    levels.Write("ball_starting", "3\n");
    Run("start 1\n");
    // A floor that is not "bottom" keeps the volley in the air for as long as the test needs.
    engine::SceneManager::Find("Bottom")->SetTag("Untagged");
    Run("press 2 0\nrelease\nwait 0.5\n");
    auto& game = Game();
    ASSERT_EQ(game.ballShooted, 3);
    // Fewer than ten balls out at 3 s: the first doubling comes 3 s later.
    Run("wait 5.4\n");
    EXPECT_EQ(BallControll::duplicate, 1);
    EXPECT_FALSE(game.x2->activeSelf());
    std::map<engine::GameObject*, float> speeds;
    for (engine::GameObject* ball : engine::SceneManager::FindGameObjectsWithTag("ball")) {
        speeds[ball] = ball->GetComponent<engine::Rigidbody2D>()->velocity().Length();
    }
    Run("wait 0.2\n");
    EXPECT_EQ(BallControll::duplicate, 2);
    EXPECT_TRUE(game.x2->activeSelf());
    for (const auto& [ball, speed] : speeds) {
        // The stall guard may nudge a ball in between; the doubling dominates.
        EXPECT_NEAR(ball->GetComponent<engine::Rigidbody2D>()->velocity().Length() / speed, 2.0f, 0.15f);
    }
    // Fewer than five out: the second doubling 5 s after the first.
    Run("wait 4.8\n");
    EXPECT_EQ(BallControll::duplicate, 2);
    Run("wait 0.3\n");
    EXPECT_EQ(BallControll::duplicate, 4);
    // With the floor back, the last ball home ends the turn and puts the speed back to normal.
    engine::SceneManager::Find("Bottom")->SetTag("bottom");
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 20));
    EXPECT_EQ(BallControll::duplicate, 1);
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));
    Run("press 2 0\nrelease\n");
    ASSERT_TRUE(FramesUntil([&] { return game.ballShooted == 1; }, 60));
    const auto* ball = engine::SceneManager::FindGameObjectsWithTag("ball").front()->GetComponent<BallControll>();
    EXPECT_NEAR(ball->rgb->velocity().Length(), ball->force, 1e-3f) << "the next volley starts at the plain speed";
}

}  // namespace

namespace {

TEST_F(GameTest, ABallThatLeavesTheFieldLandsInsteadOfBeingLost) {
    levels.Level(1, testing_support::Rows(9), testing_support::Rows(9));
    levels.Write("ball_starting", "2\n");
    Run("start 1\npress 1 3\nrelease\nwait 0.2\n");
    auto& game = Game();
    std::vector<engine::GameObject*> balls = engine::SceneManager::FindGameObjectsWithTag("ball");
    ASSERT_EQ(balls.size(), 2u);
    // Past the right wall, as no bounce could put it.
    balls[0]->transform().SetPosition({9.0f, 2.0f, 0.0f});
    Run("frames 2\n");
    EXPECT_EQ(BallControll::ballEnd, 1);
    EXPECT_NEAR(BallControll::posEnd.x, 4.68f - 0.15f, 1e-4f) << "the next launch point stays inside the walls";
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 20)) << "the turn still ends";
}

}  // namespace
