// Numbers at the edges of 32 bits: doubled bricks, the smallest brick,
// the three-star score of a huge board and a score at the top.
#include <limits>

#include "game/item.h"
#include "tests/game/losing_fixture.h"

namespace {

using brickvolley::GameControll;
using testing_support::GameTest;

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSmallest = std::numeric_limits<std::int32_t>::min();

brickvolley::Item& OnlyBrick() {
    for (engine::GameObject* copy : brickvolley::ObjectPoolerManager::Instance()->squarePooler->pooledObjects()) {
        if (copy->activeInHierarchy()) return *copy->GetComponent<brickvolley::Item>();
    }
    throw std::runtime_error("no brick on the board");
}

TEST_F(GameTest, ABrickOfTwiceANumberPastHalfTheRangeStaysTheLargest) {
    // A level text with such a brick fails the level check and does not start; a saved game is outside
    // input and may still hold one.
    levels.Level(1, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,5,0,0,0,0"});
    Run("prefs set b 1\nprefs set j 1\nprefs set e 1\nprefs set o 1\nprefs set f 3\nprefs set d 0\n"
        "prefs set h 0,2,0\nprefs set i 0,1073741824,0\nprefs set m 0\nprefs set n -5.445\nstart 1\ndump\n");
    ASSERT_EQ(dumps.back()["pieces"].size(), 1u);
    EXPECT_EQ(dumps.back()["pieces"][0]["value"], kLargest);
}

TEST_F(GameTest, TheSmallestBrickBreaksAtItsFirstHit) {
    levels.Level(1, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,-2147483648,0,0,0,0"});
    Run("start 1\ndump\n");
    brickvolley::Item& brick = OnlyBrick();
    ASSERT_EQ(brick.value, kSmallest);
    brick.TakeDamage();
    EXPECT_FALSE(brick.gameObject().activeSelf());
    EXPECT_EQ((*GameControll::keysDim)[4], 0);
}

TEST_F(GameTest, TheThreeStarScoreOfAHugeBoardStopsAtTheLargestScore) {
    levels.Write("ball_starting", "3\n3\n3\n3\n3\n3\n");
    levels.Level(6, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,5,0,0,0,0"});
    GameControll::levelPlaying = 6;
    Run("start 1\n");
    GameControll& game = Game();
    game.totalBricks = 200000;
    game.CalculateMaxScore();
    EXPECT_EQ(game.maxScore, kLargest);
    game.totalBricks = 10;
    game.CalculateMaxScore();
    EXPECT_EQ(game.maxScore, 280) << "ordinary boards keep their score";
}

TEST_F(GameTest, AScoreAtTheTopStaysThere) {
    levels.Level(1, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,5,0,0,0,0"});
    Run("start 1\n");
    GameControll& game = Game();
    game.score = kLargest - 5;
    game.baseScore = 10;
    game.CalculateScore();
    EXPECT_EQ(game.score, kLargest);
    game.baseScore = kLargest;
    game.CalculateScore();
    EXPECT_EQ(game.score, kLargest);
    EXPECT_EQ(game.baseScore, kLargest);
}

}  // namespace
