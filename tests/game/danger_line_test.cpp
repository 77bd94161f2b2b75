// The board's edges: the warning zone, the danger line and the walls' flash.
#include "ads/ad_manager.h"
#include "ads/remote_settings_handler.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "flow/back_device_game.h"
#include "flow/control_endgame.h"
#include "game/check_game_end_fail.h"
#include "game/control_sound.h"
#include "tests/game/losing_fixture.h"

namespace {

using brickvolley::CheckGameEndFail;
using brickvolley::ControlSound;
using brickvolley::GameControll;
using testing_support::BricksInRow;
using testing_support::EndTurnNow;
using testing_support::GameTest;

// Plays short levels at the bottom of the board and checks the warning one step early, the loss or
// continue offer when a brick meets the danger line, and the free passage of special items. A test
// writes a level whose bricks stand a known number of rows above the lowest one and starts the
// scene by script. Most then step the board with EndTurnNow in place of a played volley and run
// frames until the awaited state appears. Results come from the live GameControll, the preferences
// and the JSON dump; preference j falling from 1 to 0 marks the touch of the line.
constexpr const char* kOneBrick = "0,0,0,0,1,0,0,0,0";

// What a script reads instead of measuring pixels; the README gives the same figures.
TEST_F(GameTest, TheDumpGivesTheBoardsEdgesWhereTheirCollidersStand) {
    BricksInRow(levels, 1, 1, "50", kOneBrick);
    Run("start 1\ndump\n");
    // The last dump is not const here, so a missing edges key comes back as null and the next
    // assertion reports it together with the whole dump.
    const nlohmann::json& edges = dumps.back()["edges"];
    ASSERT_TRUE(edges.is_object()) << dumps.back().dump();
    const struct {
        const char* key;
        float expected;
    } cases[] = {{"wallLeft", -4.68f}, {"wallRight", 4.68f}, {"wallTop", 6.62f},
                 {"dangerLine", -3.4f}, {"warningTop", -2.1f}, {"floor", -5.645f}};
    for (const auto& entry : cases) {
        ASSERT_TRUE(edges[entry.key].is_number()) << entry.key;
        EXPECT_NEAR(edges[entry.key].get<float>(), entry.expected, 1e-4f) << entry.key;
    }
    // The danger line is where a brick's step meets it: the lowest row above it, one step more below.
    const float lowestRowBottom = Game().Ystart - 0.5f;
    // A brick is one unit tall, so its bottom lies half a unit below its centre. With the line at
    // -3.4, this pair of checks holds Ystart above -2.9 and less than one step above that.
    EXPECT_GT(lowestRowBottom, edges["dangerLine"].get<float>());
    EXPECT_LT(lowestRowBottom - Game().vectorUnit.y, edges["dangerLine"].get<float>());
    Run("start 2\ndump\n");
    EXPECT_TRUE(dumps.back()["edges"].is_null()) << "the menu has no board";
}

TEST_F(GameTest, ABrickWarnsOneStepBeforeTheLineAndTheNextStepOpensTheContinueOffer) {
    BricksInRow(levels, 1, 1, "50", kOneBrick);
    Run("start 1\nframes 2\n");
    GameControll& game = Game();
    ControlSound& sound = *ControlSound::instance.get();
    EXPECT_FALSE(game.dangreous->activeSelf()) << "a brick two steps away gives no warning";

    // The brick starts in row 1, so this step brings it to row 0 and the second one takes it over
    // the line.
    EndTurnNow(game);
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 120));
    EXPECT_TRUE(game.dangreous->activeSelf()) << "the brick stepped into the lowest row";
    // Exactly one play: a warning sound started again on later frames would raise the count.
    EXPECT_EQ(sound.soundWarning->playCount(), 1);
    EXPECT_FALSE(game.panelContinue->activeSelf());
    EXPECT_EQ(engine::Preferences::GetInt("j"), 1);
    EXPECT_EQ(Dump()["warning"]["state"], "warning");

    EndTurnNow(game);
    ASSERT_TRUE(FramesUntil([&] { return game.panelContinue->activeSelf(); }, 120));
    EXPECT_LT(game.ObjectPooling->transform().position().y, 0.0f);
    EXPECT_FALSE(game.endTurn) << "the offer opens while the board is still stepping";
    // j is already 0 while the offer is open, before the player has answered it.
    EXPECT_EQ(engine::Preferences::GetInt("j"), 0);
    EXPECT_FALSE(game.dangreous->activeSelf()) << "the danger line hides the warning";
    EXPECT_EQ(sound.soundTouchBottom->playCount(), 1);
    EXPECT_EQ(brickvolley::BackDeviceGame::status, 4);
    EXPECT_FALSE(game.panelEndgame->activeSelf());
    // The step still comes to rest on its row.
    ASSERT_TRUE(FramesUntil([&] { return game.slMoveNext == 2; }, 120));
    // Two finished steps leave the position exactly two units of vectorUnit.y below zero; a board
    // that stopped at the touch would rest somewhere between one and two.
    EXPECT_FLOAT_EQ(game.ObjectPooling->transform().position().y, -2.0f * game.vectorUnit.y);
}

TEST_F(GameTest, ALevelStartedWithBricksInTheLowestRowWarnsAtOnce) {
    BricksInRow(levels, 1, 0);
    Run("start 1\nframes 2\ndump\n");
    EXPECT_TRUE(dumps.back()["panels"]["dangreous"]);
    Run("press 0 3\nrelease\n");
    EXPECT_FALSE(Game().dangreous->activeSelf()) << "the shot hides the warning";
}

// One ad placement and what the fourth touch of the line must bring. The fields before and after
// are the remote ratios; interstitials is the number of ad requests expected by the frame of the
// touch, not by the time the panel opens.
struct FourthDanger {
    const char* name;
    int before;
    int after;
    float panelAfter;  // seconds
    int interstitials;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FourthDanger; without it a case is printed as raw bytes.
void PrintTo(const FourthDanger& entry, std::ostream* out) { *out << entry.name; }

class AfterThreeContinues : public GameTest, public ::testing::WithParamInterface<FourthDanger> {};

TEST_P(AfterThreeContinues, TheDangerLineShowsTheLossWithoutAnOffer) {
    const FourthDanger& entry = GetParam();
    BricksInRow(levels, 1, 0, "50", kOneBrick);
    Run("start 1\n");
    GameControll& game = Game();
    auto* remote = brickvolley::RemoteSettingsHandler::remoteSettingsHandler.get();
    remote->inters_ads_before_ratio = entry.before;
    remote->inters_ads_after_ratio = entry.after;
    // Must run after the ratios are changed, because the level has already started with the
    // earlier ones.
    game.SetAdsAfterOrBefore();
    CheckGameEndFail::checkWatchedVideos = 3;
    // Set to the opposite of the expected result, so that the false checked below has to come from
    // the loss itself.
    brickvolley::ControlEndgame::win = true;
    // Starting the level may have requested ads too, so the test compares the difference and not
    // the total.
    const int interstitials = brickvolley::AdManager::instance->interstitialRequests;

    EndTurnNow(game);
    ASSERT_TRUE(FramesUntil([&] { return engine::Preferences::GetInt("j") == 0; }, 120));
    // The wait above stops right after the frame that cleared j, so this is the time of the touch
    // to within a frame.
    const float touchedAt = engine::Time::time();
    // The back key does nothing until the panel is up, and then belongs to the panel.
    EXPECT_EQ(brickvolley::BackDeviceGame::status, game.panelEndgame->activeSelf() ? 3 : 10);
    EXPECT_FALSE(brickvolley::ControlEndgame::win);
    // With the ad before the panel, the request is already made here and the panel follows 0.3 s
    // later. With the ad after it, the panel is up at once and nothing has been requested yet.
    EXPECT_EQ(brickvolley::AdManager::instance->interstitialRequests - interstitials, entry.interstitials);
    ASSERT_TRUE(FramesUntil([&] { return game.panelEndgame->activeSelf(); }, 60));
    // Time moves in whole frames, so the tolerance is one and a half of them: 1.5 / 60 = 0.025 s.
    EXPECT_NEAR(engine::Time::time() - touchedAt, entry.panelAfter, 1.5f / 60.0f);
    EXPECT_FALSE(game.panelContinue->activeSelf());
    EXPECT_EQ(Dump()["endgame"]["status"], "fail");
}

INSTANTIATE_TEST_SUITE_P(Placements, AfterThreeContinues,
                         ::testing::Values(FourthDanger{"before", 1, 0, 0.3f, 1}, FourthDanger{"after", 0, 1, 0.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, SpecialItemsAndBallsCrossTheDangerLineFreely) {
    // Lasers, an extra ball and a rotator in the lowest row.
    levels.Level(1, testing_support::Rows(8), testing_support::Rows(8));
    std::vector<std::string> codes = testing_support::Rows(8);
    // Level texts run from the top row down, so the ninth row added here is the lowest.
    codes.push_back("18,19,20,21,24,0,0,0,0");
    std::vector<std::string> numbers = testing_support::Rows(9);
    // One brick far up keeps the level from being won.
    codes[0] = "0,0,0,0,1,0,0,0,0";
    numbers[0] = "0,0,0,0,99,0,0,0,0";
    levels.Level(1, codes, numbers);
    Run("start 1\npress 2 3\nrelease\n");  // balls fly out from below the line and back
    GameControll& game = Game();
    // The volley's own end makes the first step, hence the long limit of 1800 frames. EndTurnNow
    // then makes the second, which carries the items farther below the line.
    ASSERT_TRUE(FramesUntil([&] { return game.slMoveNext == 1 && game.endTurn; }, 60 * 30));
    EndTurnNow(game);
    ASSERT_TRUE(FramesUntil([&] { return game.slMoveNext == 2 && game.endTurn; }, 120));
    EXPECT_FALSE(game.panelContinue->activeSelf());
    EXPECT_FALSE(game.panelEndgame->activeSelf());
    EXPECT_EQ(engine::Preferences::GetInt("j"), 1);
}

TEST_F(GameTest, ABallHittingAWallMakesItFlicker) {
    BricksInRow(levels, 1, 8);
    // The launch point is at y -5.445, so aiming at (4, -3) sends the ball low to the right, into
    // the side wall well below the bricks. The dump has to fall while the flicker is still
    // running, which ties the 40 frames to the ball's speed.
    Run("start 1\npress 4 -3\nrelease\nframes 40\ndump\n");
    const nlohmann::json& walls = dumps.back()["walls"];
    EXPECT_EQ(walls["WallRight"]["state"], "wallFlicker") << walls.dump();
    EXPECT_EQ(walls["WallLeft"]["state"], "") << "only the wall that was hit";
}

}  // namespace
