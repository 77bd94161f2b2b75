/*
 * Turns the stored keys into either a game to resume or a reason for refusing it. The level is
 * checked first, because later steps ask the rules about it; then the two cell lists are parsed
 * and their sizes compared, and a failure in any of these rejects the game. Score, ball count and
 * launch point come last and never reject: an unusable value is replaced and noted.
 */
#include "game/saved_game.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace brickvolley {
namespace {

// Written out because std::isspace depends on the locale and is undefined for negative char
// values.
bool IsSpace(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' ||
           character == '\f';
}

std::optional<std::int32_t> ReadInteger(std::string_view piece) {
    while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && IsSpace(piece.back())) piece.remove_suffix(1);
    // std::from_chars accepts a minus but no plus, so the plus is removed here. The next character
    // is checked because "+-5" would otherwise read as -5.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        if (piece.empty() || piece.front() == '-' || piece.front() == '+') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The end test refuses trailing characters, as in "12x"; the error code covers overflow, as in
    // "2147483648".
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

bool IsLevel(std::int32_t level, const SavedGameRules& rules) {
    // The test for an empty cellsOfLevel must precede the call, which would throw. ReadSavedGame
    // relies on has_value() here when it later dereferences the cell count unchecked.
    return level >= 1 && level <= rules.levels && rules.cellsOfLevel && rules.cellsOfLevel(level).has_value();
}

}  // namespace

std::optional<std::vector<std::int32_t>> ReadCellList(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::vector<std::int32_t> cells;
    std::size_t end = text.size();
    // Walk the pieces from the last one, so the list comes out cell 0 first.
    while (true) {
        // For ",5" the second pass has end at 0, where end - 1 would wrap around and find the same
        // comma again. Instead the empty first piece is read, and the list is refused.
        const std::size_t comma = end == 0 ? std::string::npos : text.rfind(',', end - 1);
        const std::size_t start = comma == std::string::npos ? 0 : comma + 1;
        const std::optional<std::int32_t> cell = ReadInteger(std::string_view(text).substr(start, end - start));
        if (!cell) return std::nullopt;
        cells.push_back(*cell);
        if (comma == std::string::npos) return cells;
        end = comma;
    }
}

SavedGameVerdict ReadSavedGame(const SavedGameKeys& keys, const SavedGameRules& rules) {
    SavedGameVerdict verdict;
    auto reject = [&verdict](std::string why) {
        verdict.rejected = std::move(why);
        return verdict;
    };

    if (!IsLevel(keys.level, rules)) return reject("the saved level " + std::to_string(keys.level) + " does not exist");
    if (keys.levelSave != keys.level) {
        return reject("the saved level numbers disagree (" + std::to_string(keys.level) + " and " +
                      std::to_string(keys.levelSave) + ")");
    }

    std::optional<std::vector<std::int32_t>> codes = ReadCellList(keys.codes);
    std::optional<std::vector<std::int32_t>> numbers = ReadCellList(keys.numbers);
    if (!codes) return reject("the saved tile codes are not a list of numbers");
    if (!numbers) return reject("the saved numbers are not a list of numbers");
    if (codes->size() != numbers->size()) {
        return reject("the saved board has " + std::to_string(codes->size()) + " codes but " +
                      std::to_string(numbers->size()) + " numbers");
    }
    const std::size_t levelCells = *rules.cellsOfLevel(keys.level);
    if (codes->size() > levelCells + kMostSavedExtraCells) {
        return reject("the saved board has " + std::to_string(codes->size()) + " cells, more than level " +
                      std::to_string(keys.level) + " can leave");
    }

    SavedGame game;
    game.level = keys.level;
    game.codes = std::move(*codes);
    game.numbers = std::move(*numbers);

    game.score = keys.score;
    if (game.score < 0) {
        verdict.repaired.push_back("the saved score " + std::to_string(keys.score) + " is below 0; using 0");
        game.score = 0;
    }

    game.balls = keys.balls;
    if (game.balls < 1 || game.balls > kMostSavedBalls) {
        // A saved count of 0 in a level that starts with 30 resumes with 30; without startBallsOf,
        // or with a start count below 1, it becomes 1.
        const std::int32_t fresh = rules.startBallsOf ? rules.startBallsOf(keys.level) : 1;
        game.balls = fresh < 1 ? 1 : fresh;
        verdict.repaired.push_back("the saved ball count " + std::to_string(keys.balls) + " is out of range; using " +
                                   std::to_string(game.balls));
    }

    // Balls always rest on the launch line, between the walls.
    constexpr float kOnTheLine = 0.01f;
    const bool onLine = std::isfinite(keys.launchX) && std::isfinite(keys.launchY) &&
                        std::fabs(keys.launchX) <= rules.launchHalfWidth &&
                        std::fabs(keys.launchY - rules.launchY) <= kOnTheLine;
    if (onLine) {
        // The height is snapped to the line: with launchY at -5.445, a saved -5.45 is within 0.01
        // and becomes -5.445, while -5.46 sends the launch to the middle.
        game.launch = {keys.launchX, rules.launchY};
    } else {
        game.launch = {0.0f, rules.launchY};
        verdict.repaired.push_back("the saved launch point is not on the launch line between the walls; using the middle");
    }

    verdict.game = std::move(game);
    return verdict;
}

}  // namespace brickvolley
