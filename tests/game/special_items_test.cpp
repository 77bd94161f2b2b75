// Lasers and extra-ball rings, set off by balls the way a player sets them off.
#include "game_fixture.h"

#include "engine/gfx/text_mesh.h"

namespace {

using brickvolley::GameControll;
using testing_support::GameTest;

// Cells of the board below, by row and column (column 0 is the right-most one).
constexpr int Cell(int row, int column) { return 9 * row + column; }
// The piece sits straight above the launch point, so a ball fired straight up goes through it.
constexpr int kPiece = Cell(2, 4);
constexpr int kRowLeft = Cell(2, 8);
constexpr int kRowRight = Cell(2, 0);
constexpr int kColumnTop = Cell(8, 4);

int ValueAt(int cell) { return (*GameControll::valuesDim)[static_cast<std::size_t>(cell)]; }
int CodeAt(int cell) { return (*GameControll::keysDim)[static_cast<std::size_t>(cell)]; }

std::size_t InUse(const brickvolley::ObjectPooler* pool) {
    std::size_t count = 0;
    for (const engine::GameObject* copy : pool->pooledObjects()) count += copy->activeInHierarchy() ? 1 : 0;
    return count;
}

// Nine rows: `piece` straight above the launch point in row 2, two bricks of 9 at the ends of its row
// and one of 9 at the top of its column, out of the way of a ball fired straight up.
void PieceLevel(const testing_support::LevelFolder& levels, int piece, const std::string& balls) {
    levels.Write("ball_starting", balls + "\n");
    const std::string row2 = "1,0,0,0," + std::to_string(piece) + ",0,0,0,1";
    levels.Level(1,
                 {"0,0,0,0,1,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0",
                  "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", row2, "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0"},
                 {"0,0,0,0,9,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0",
                  "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0", "9,0,0,0,0,0,0,0,9", "0,0,0,0,0,0,0,0,0",
                  "0,0,0,0,0,0,0,0,0"});
}

struct LaserCase {
    const char* name;
    int code;
    int rowLoses;
    int columnLoses;
};

void PrintTo(const LaserCase& entry, std::ostream* out) { *out << entry.name; }

class Lasers : public GameTest, public ::testing::WithParamInterface<LaserCase> {};

TEST_P(Lasers, ABallEnteringTheLaserHurtsItsLineAndTheLaserGoesAtTheEndOfTheTurn) {
    const LaserCase& entry = GetParam();
    PieceLevel(levels, entry.code, "1");
    Run("start 1\npress 0 3\nrelease\n");
    GameControll& game = Game();
    // The beams go off the moment the ball enters; the ball is called home at once, before it
    // can reach a brick itself.
    ASSERT_TRUE(FramesUntil(
        [] { return ValueAt(kRowLeft) != 9 || ValueAt(kRowRight) != 9 || ValueAt(kColumnTop) != 9; }, 60 * 3))
        << "the laser never fired";
    Run("click GameControll.ButtonBallComeBack\n");
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 5));
    EXPECT_EQ(ValueAt(kRowLeft), 9 - entry.rowLoses) << "a brick in the laser's row";
    EXPECT_EQ(ValueAt(kRowRight), 9 - entry.rowLoses) << "a brick in the laser's row";
    EXPECT_EQ(ValueAt(kColumnTop), 9 - entry.columnLoses) << "a brick in the laser's column";
    EXPECT_EQ(CodeAt(kPiece), 0) << "a laser that fired is used up at the end of the turn";
    const auto& pools = Pools();
    EXPECT_EQ(InUse(pools.laserHorizontalPooler) + InUse(pools.laserVerticalPooler) + InUse(pools.laserCrossPooler), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Lasers,
                         ::testing::Values(LaserCase{"horizontal", 18, 1, 0}, LaserCase{"vertical", 19, 0, 1},
                                           LaserCase{"cross", 20, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, AnExtraBallRingRaisesTheNextVolleyByOne) {
    PieceLevel(levels, 21, "2");
    Run("start 1\npress 0 3\nrelease\n");
    GameControll& game = Game();
    ASSERT_TRUE(FramesUntil([&] { return game.ballEnd; }, 60 * 10)) << "two balls end their turn";
    EXPECT_EQ(CodeAt(kPiece), 0);
    EXPECT_EQ(InUse(Pools().plusBallPooler), 0u) << "the ring leaves the board once collected";
    EXPECT_EQ(game.txtSllBallEnd->text, "x3") << "the count at the landing point takes in the new ball";
    ASSERT_TRUE(FramesUntil([&] { return game.endTurn; }, 60 * 5));

    Run("press 0 3\nrelease\n");
    ASSERT_TRUE(FramesUntil([&] { return !game.shotBall; }, 60 * 5));
    EXPECT_EQ(game.ballShooted, 3) << "the next volley has one ball more";
}

}  // namespace
