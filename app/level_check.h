// `brickvolley levels check [DIR] [--level N]` and `levels list [DIR]`: read
// every level text and the ball counts with the game's own strict reader, and
// check the folder as a whole (no gap in the level numbers, a ball count for
// every level, no folder in place of a text). One "file:line:column: message"
// a finding; the list is a table of what each level holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

namespace brickvolley {
struct LevelTextVerdict;
}

namespace app {

/// What one level holds, as a designer sizes it up.
struct LevelSummary {
    int level = 0;
    int rows = 0;            ///< rows of 9 cells, a part-filled top row counted
    int bricks = 0;          ///< cells with codes 1 to 10
    int specials = 0;        ///< lasers, extra balls and rotators
    std::optional<std::int32_t> balls;   ///< balls a turn, when ball_starting has a sound line for the level
    std::int64_t highest = 0;            ///< the highest number a brick shows (code 2 doubled)
};

/// The summary of a level text read without errors.
LevelSummary Summarize(int level, const brickvolley::LevelTextVerdict& verdict, std::optional<std::int32_t> balls);

/// Checks the level data in `folder`, or only level `level` of it; prints one line per finding and a summary
/// (for one level, its row of the list too). Returns 0 when nothing is an error (warnings alone pass), 1 otherwise.
int CheckLevels(const std::filesystem::path& folder, std::ostream& out, std::optional<int> level = std::nullopt);

/// Prints the table of every level in `folder`: rows, bricks, specials, balls and the highest number. A level
/// that fails the check is listed as such. Returns 0, or 1 when `folder` is not a folder.
int ListLevels(const std::filesystem::path& folder, std::ostream& out);

}  // namespace app
