// Reading the saved game back. The store is outside input: a profile can be
// hand-edited, copied between versions or damaged, so every key is checked
// before a resume places anything. What reads cleanly is resumed (a launch
// point off the launch line falls back to the middle, a negative score to 0);
// a board that does not read, or a level that does not exist, is not resumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace brickvolley {

/// The saved-game keys as the store holds them.
struct SavedGameKeys {
    std::int32_t level = 0;      ///< "e"
    std::int32_t levelSave = 0;  ///< "o"
    std::int32_t score = 0;      ///< "d"
    std::int32_t balls = 0;      ///< "f"
    float launchX = 0.0f;        ///< "m"
    float launchY = 0.0f;        ///< "n"
    std::string codes;           ///< "h"
    std::string numbers;         ///< "i"
};

/// What a saved game must fit.
struct SavedGameRules {
    /// Levels 1 to this exist (they have a ball count).
    std::int32_t levels = 0;
    /// Cells of a level's text, or nothing when the level has no text.
    std::function<std::optional<std::size_t>(std::int32_t level)> cellsOfLevel;
    /// Ball count of a new start of a level (1-based); used when the saved one is not usable.
    std::function<std::int32_t(std::int32_t level)> startBallsOf;
    /// The launch line and how far to each side of the middle a launch point may lie.
    float launchY = -5.445f;
    float launchHalfWidth = 4.5f;
};

/// A saved game fit to resume.
struct SavedGame {
    std::int32_t level = 0;
    std::int32_t score = 0;
    std::int32_t balls = 0;
    engine::Vec2 launch{};
    /// Codes and numbers by cell index, cell 0 first, of equal length.
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> numbers;
};

struct SavedGameVerdict {
    /// Present when the game can be resumed.
    std::optional<SavedGame> game;
    /// Why it cannot be, when it cannot.
    std::string rejected;
    /// Values that were replaced by their defaults, one line each.
    std::vector<std::string> repaired;
};

/// Balls a saved game may carry at most; a volley larger than this is taken for damage.
inline constexpr std::int32_t kMostSavedBalls = 10000;
/// Rows below the board that continues can add to a saved board beyond its level's own cells.
inline constexpr std::size_t kMostSavedExtraCells = 81;

/// Checks the keys against the rules. Never throws; any input gives a verdict.
SavedGameVerdict ReadSavedGame(const SavedGameKeys& keys, const SavedGameRules& rules);

/// A comma-separated list of 32-bit integers (white space around each allowed), cells numbered from the
/// end of the text. Nothing for a piece that is not such an integer, or for an empty text.
std::optional<std::vector<std::int32_t>> ReadCellList(const std::string& text);

}  // namespace brickvolley
