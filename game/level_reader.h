// The strict reading of the level texts "mapdata<N>" and of "ball_starting".
// Both the game, when it starts a level, and `brickvolley levels check` ask
// it for a verdict, so the two never disagree: an error keeps the level from
// starting, a warning is a note on something legal but odd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brickvolley {

/// One thing found in a level text, with the line it stands on and the column of its token (both counted from 1;
/// 0 when the finding is about the file or the line as a whole).
struct LevelFinding {
    std::string file;
    int line = 1;
    bool error = true;
    std::string message;
    int column = 0;

    /// "file:line:column: message" (the column only when known), with "warning: " before the message of a warning.
    std::string Text() const;
};

/// A level text read strictly. `codes` and `numbers` are by cell index (cell 0 is the last cell of each part),
/// exactly as the game's own reading lists them for a text without errors.
struct LevelTextVerdict {
    std::string text;
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> numbers;
    std::vector<LevelFinding> findings;

    bool ok() const;
    /// The errors, one "file:line: message" a line; at most `limit` of them, then how many more there are.
    std::string ErrorText(std::size_t limit = 5) const;
};

/// The ball counts read strictly: entry L−1 is the count of level L.
struct BallCountVerdict {
    std::vector<std::int32_t> counts;
    std::vector<LevelFinding> findings;

    bool ok() const;
    std::string ErrorText(std::size_t limit = 5) const;
};

class LevelReader {
public:
    /// More balls than this in one volley is a slip of the keyboard, not a level.
    static constexpr std::int32_t kMaxBallCount = 1000;

    /// Checks the text of a level; `file` names it in the findings.
    static LevelTextVerdict CheckLevelText(std::string_view text, const std::string& file);
    /// Checks the text of "ball_starting".
    static BallCountVerdict CheckBallCounts(std::string_view text, const std::string& file);

    /// Reads and checks resource "mapdata<level>" of the data folder (a missing file or a folder is an error).
    static LevelTextVerdict ReadLevel(std::int32_t level);
    /// Reads and checks resource "ball_starting".
    static BallCountVerdict ReadBallCounts();

    /// A 32-bit signed decimal integer with an optional sign and white space around it; the one rule
    /// by which every cell and ball count is read.
    static std::optional<std::int32_t> ParseCell(std::string_view piece);
    /// Whether a tile code places a piece (bricks 1–10, lasers 18–20, extra ball 21, rotator 24).
    static bool PlacesPiece(std::int32_t code);
    static bool IsBrick(std::int32_t code) { return code >= 1 && code <= 10; }
};

}  // namespace brickvolley
