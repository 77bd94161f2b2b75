#include "app/level_check.h"

#include <ostream>
#include <set>
#include <string>

#include "engine/core/application.h"
#include "engine/core/resources.h"
#include "game/game_controll.h"

namespace app {
namespace {

using brickvolley::GameControll;
using brickvolley::LevelDataError;

// The codes that place a piece; every other code is an empty cell.
const std::set<int> kPieceCodes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 19, 20, 21, 24};

}  // namespace

int CheckLevels(const std::filesystem::path& folder, std::ostream& out) {
    engine::Resources::SetDataFolder(folder);
    int broken = 0;
    int warnings = 0;
    // The reader is the game's own, so the check and the game never disagree.
    GameControll reader;
    try {
        reader.LoadStartBalls();
    } catch (const LevelDataError& error) {
        out << "error: " << error.what() << '\n';
        return 1;
    }
    const auto levelCount = static_cast<int>(GameControll::startBalls.size());
    for (int level = 1; level <= levelCount; ++level) {
        const std::string file = engine::Resources::PathOf("mapdata" + std::to_string(level)).string();
        GameControll::levelPlaying = level;
        try {
            reader.LoadDataMap();
        } catch (const LevelDataError& error) {
            out << "error: " << error.what() << '\n';
            ++broken;
            continue;
        }
        const auto& codes = *reader.keys;
        const auto& numbers = *reader.values;
        if (GameControll::startBalls[static_cast<std::size_t>(level - 1)] < 1) {
            out << "warning: level " << level << " fires no ball a turn\n";
            ++warnings;
        }
        if (codes.size() != numbers.size()) {
            out << "warning: " << file << ": " << codes.size() << " codes but " << numbers.size() << " numbers\n";
            ++warnings;
        }
        if (codes.size() % 9 != 0) {
            out << "warning: " << file << ": " << codes.size() << " cells do not fill whole rows of 9\n";
            ++warnings;
        }
        int bricks = 0;
        for (std::size_t cell = 0; cell < codes.size(); ++cell) {
            const int code = codes[cell];
            if (code != 0 && !kPieceCodes.contains(code)) {
                out << "warning: " << file << ": cell " << cell << " has code " << code << ", which places nothing\n";
                ++warnings;
            }
            if (code >= 1 && code <= 10) {
                ++bricks;
                if (cell < numbers.size() && numbers[cell] < 1) {
                    out << "warning: " << file << ": the brick of cell " << cell << " has number " << numbers[cell]
                        << " and breaks at the first hit\n";
                    ++warnings;
                }
            }
        }
        if (bricks == 0) {
            out << "warning: " << file << ": no brick, the level is won at once\n";
            ++warnings;
        }
    }
    out << levelCount << " levels, " << broken << " broken, " << warnings << " warnings\n";
    return broken == 0 ? 0 : 1;
}

}  // namespace app
