// The human policy's eye and hand: the three aims it sees on a board, the
// rule that picks one, and the error its hand adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/human_aim.h"

namespace {

using app::BoardView;
using app::HumanAimKind;
using app::HumanCandidate;

constexpr float kPitch = 1.04f;
float ColumnX(int column) { return (4.0f - static_cast<float>(column)) * kPitch; }
float RowY(int row) { return -2.27f + static_cast<float>(row) * kPitch; }

// Bricks at (column, row) cells of the board; the balls leave from the middle of the launch line.
BoardView Board(const std::vector<std::pair<int, int>>& cells, float launchX = 0.0f) {
    BoardView board;
    board.launch = {launchX, -5.445f};
    for (const auto& [column, row] : cells) board.bricks.push_back({ColumnX(column), RowY(row)});
    return board;
}

std::optional<HumanCandidate> Find(const std::vector<HumanCandidate>& candidates, HumanAimKind kind) {
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [kind](const HumanCandidate& candidate) { return candidate.kind == kind; });
    return found == candidates.end() ? std::nullopt : std::optional(*found);
}

float DegreesTo(const BoardView& board, float x, float y) {
    return std::atan2(y - board.launch.y, x - board.launch.x) * 180.0f / 3.14159265f;
}

TEST(HumanAim, SeesTheLowestBrickTheGapUnderBricksAndABankShotUnderThem) {
    // The lowest row, columns 0-8 but for a hole at column 6 with a brick over it; a brick one row up at the right.
    std::vector<std::pair<int, int>> cells;
    for (int column = 0; column < 9; ++column) {
        if (column != 6) cells.push_back({column, 2});
    }
    cells.push_back({6, 4});
    const BoardView board = Board(cells, ColumnX(4) + 0.2f);
    const std::vector<HumanCandidate> candidates = app::HumanCandidates(board);
    ASSERT_EQ(candidates.size(), 3u);

    const auto lowest = Find(candidates, HumanAimKind::LowestBrick);
    ASSERT_TRUE(lowest);
    EXPECT_NEAR(lowest->degrees, DegreesTo(board, ColumnX(4), RowY(2)), 0.01f) << "the lowest brick nearest the launch";
    const auto gap = Find(candidates, HumanAimKind::Gap);
    ASSERT_TRUE(gap);
    EXPECT_NEAR(gap->degrees, DegreesTo(board, ColumnX(6), RowY(2)), 0.01f) << "the hole with a brick above it";
    const auto wall = Find(candidates, HumanAimKind::WallBounce);
    ASSERT_TRUE(wall);
    // Off a side wall, low enough that the straight line reaches the wall under the bricks.
    const float upward = std::min(wall->degrees, 180.0f - wall->degrees);
    EXPECT_GT(upward, 5.0f);
    const float sideX = wall->degrees > 90.0f ? -4.53f : 4.53f;
    const float wallY = board.launch.y + std::tan(wall->degrees * 3.14159265f / 180.0f) * (sideX - board.launch.x);
    EXPECT_LT(wallY, RowY(2) - 0.5f) << wall->degrees;
}

TEST(HumanAim, OffersNoGapWhereNothingIsBehindIt) {
    // Three bricks in a row and nothing above them: a hole beside them leads nowhere.
    const std::vector<HumanCandidate> candidates = app::HumanCandidates(Board({{3, 5}, {4, 5}, {5, 5}}));
    EXPECT_FALSE(Find(candidates, HumanAimKind::Gap));
    EXPECT_TRUE(Find(candidates, HumanAimKind::LowestBrick));
    EXPECT_TRUE(Find(candidates, HumanAimKind::WallBounce));
}

TEST(HumanAim, PicksTheThreatFirstThenTheWallThenTheGapAndChangesAfterANothingTurn) {
    const std::vector<std::pair<int, int>> gapped = {{3, 5}, {5, 5}, {4, 7}};
    struct Case {
        const char* why;
        std::vector<std::pair<int, int>> cells;
        std::optional<HumanAimKind> lastKind;
        bool lastBroke;
        HumanAimKind expected;
    };
    const std::vector<Case> cases = {
        {"a brick close to the danger line", {{3, 0}, {5, 0}, {4, 2}}, std::nullopt, true, HumanAimKind::LowestBrick},
        {"high bricks: off the wall", gapped, std::nullopt, true, HumanAimKind::WallBounce},
        {"the wall broke bricks last turn", gapped, HumanAimKind::WallBounce, true, HumanAimKind::WallBounce},
        {"the gap broke nothing last turn", gapped, HumanAimKind::Gap, false, HumanAimKind::WallBounce},
        {"the wall broke nothing last turn", gapped, HumanAimKind::WallBounce, false, HumanAimKind::LowestBrick},
        {"the lowest brick broke nothing", gapped, HumanAimKind::LowestBrick, false, HumanAimKind::Gap},
        {"no gap to turn to after the lowest", {{3, 5}, {4, 5}}, HumanAimKind::LowestBrick, false,
         HumanAimKind::WallBounce},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.why);
        const BoardView board = Board(entry.cells);
        const HumanCandidate pick =
            app::PickHumanAim(board, app::HumanCandidates(board), entry.lastKind, entry.lastBroke);
        EXPECT_EQ(app::HumanAimName(pick.kind), app::HumanAimName(entry.expected));
    }
}

TEST(HumanAim, TheHandIsOffByAtMostOneAndAHalfDegreesTheSameForTheSameShot) {
    float lowest = 0.0f;
    float highest = 0.0f;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        for (int level = 1; level <= 30; ++level) {
            for (int turn = 0; turn < 20; ++turn) {
                const float error = app::HumanAimError(seed, level, turn);
                ASSERT_LE(std::abs(error), app::kHumanAimErrorDegrees) << seed << " " << level << " " << turn;
                ASSERT_EQ(error, app::HumanAimError(seed, level, turn));
                lowest = std::min(lowest, error);
                highest = std::max(highest, error);
            }
        }
    }
    // The errors fill the range on both sides rather than sitting at one value.
    EXPECT_LT(lowest, -1.3f);
    EXPECT_GT(highest, 1.3f);
    EXPECT_NE(app::HumanAimError(1, 5, 3), app::HumanAimError(2, 5, 3)) << "the seed moves the hand";
}

TEST(HumanAim, TheSliderValueForAnAngleFiresAtThatAngle) {
    for (const float degrees : {20.0f, 45.0f, 89.0f, 90.0f, 120.0f, 160.0f}) {
        EXPECT_NEAR(app::DegreesOfSliderValue(app::SliderValueForDegrees(degrees)), degrees, 0.01f) << degrees;
    }
    // Flatter than the slider's fan: its ends.
    EXPECT_NEAR(app::SliderValueForDegrees(1.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(app::SliderValueForDegrees(179.0f), 0.0f, 1e-4f);
}

}  // namespace
