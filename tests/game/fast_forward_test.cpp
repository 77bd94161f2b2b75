// Fast-forward: the volley at three frames per frame drawn goes through the very frames it would at normal
// speed, so a seeded volley leaves the same board, score and balls, bit for bit.
#include "game_fixture.h"

#include "engine/core/game_object.h"
#include "game/fast_forward.h"

namespace {

using brickvolley::GameControll;
using testing_support::GameTest;
using testing_support::Rows;

class FastForwardTest : public GameTest {
protected:
    struct Played {
        nlohmann::json board;  // the whole dump once the player may aim again
        long framesDrawn = 0;  // frames the loop was asked for from the shot to then
        bool sawFastForward = false;
        bool sawSpeedUp = false;  // the volley was long enough to be doubled, which runs on game time
    };

    // A level of strong bricks and a long volley of 12 balls aimed off the middle; `fast` presses F once the
    // balls are out.
    Played Play(bool fast) {
        SetUp();
        levels.Write("ball_starting", "12\n");
        std::vector<std::string> codes = Rows(9);
        std::vector<std::string> numbers = Rows(9);
        for (std::size_t row : {1u, 3u, 4u, 6u}) {
            codes[row] = "1,0,3,1,0,1,4,0,1";
            numbers[row] = "9,0,7,30,0,30,7,0,9";
        }
        levels.Level(1, codes, numbers);
        Run("remote display_home_ads false\nstart 1\nslider down\nslider 0.2\nslider up\nframes 20\n");
        Run(fast ? "key f\n" : "frames 1\n");
        Played played;
        GameControll& game = Game();
        played.framesDrawn = 21;
        while (!game.endTurn && played.framesDrawn < 60 * 120) {
            Frames(1);
            ++played.framesDrawn;
            const nlohmann::json now = Dump();
            played.sawFastForward = played.sawFastForward || now["fastForward"].get<bool>();
            played.sawSpeedUp = played.sawSpeedUp || now["balls"]["duplicate"].get<int>() > 1;
        }
        played.board = Dump();
        TearDown();
        return played;
    }
};

TEST_F(FastForwardTest, AVolleyAtThreeTimesTheSpeedLeavesTheSameBoardBitForBit) {
    const Played normal = Play(false);
    const Played fast = Play(true);
    ASSERT_TRUE(normal.board["game"]["endTurn"].get<bool>()) << "the volley never ended";
    EXPECT_TRUE(normal.sawSpeedUp) << "a volley too short for the speed-up shows little";
    EXPECT_FALSE(normal.sawFastForward);
    EXPECT_TRUE(fast.sawFastForward);
    EXPECT_FALSE(fast.board["fastForward"].get<bool>()) << "the end of the turn ends the fast-forward";
    EXPECT_LT(fast.framesDrawn * 2, normal.framesDrawn) << "three frames ran for each one drawn";

    for (const char* key : {"keysDim", "valuesDim", "pieces", "board", "balls", "frame", "time"}) {
        EXPECT_EQ(fast.board[key], normal.board[key]) << key;
    }
    for (const char* key : {"score", "posBallFirst", "totalBall", "slMoveNext", "loaded"}) {
        EXPECT_EQ(fast.board["game"][key], normal.board["game"][key]) << key;
    }
    EXPECT_GT(normal.board["game"]["score"].get<int>(), 0) << "bricks were broken";
}

}  // namespace
