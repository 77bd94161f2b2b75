// `brickvolley levels check`: the shipped levels pass; a folder of broken
// levels kept as a fixture fails with one finding a fault, on the right line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/level_check.h"
#include "engine/core/log.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

TEST(LevelCheck, TheShippedLevelsHaveNoFinding) {
    std::ostringstream out;
    EXPECT_EQ(app::CheckLevels(BRICKVOLLEY_SOURCE_DATA_DIR, out), 0) << out.str();
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 1u) << out.str();
    EXPECT_NE(lines[0].find(" levels, 0 errors, 0 warnings"), std::string::npos) << lines[0];
}

TEST(LevelCheck, EveryFaultOfTheBrokenFixtureIsReportedOnItsLine) {
    const std::filesystem::path folder = std::filesystem::path(BRICKVOLLEY_TEST_DIR) / "fixtures" / "broken_levels";
    std::ostringstream out;
    EXPECT_EQ(app::CheckLevels(folder, out), 1);
    // File names relative to the fixture folder.
    std::string text = out.str();
    const std::string prefix = folder.string() + "/";
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
        text.erase(at, prefix.size());
    }
    const std::vector<std::string> lines = Lines(text);

    // One fault a line: what is wrong, where.
    const std::vector<std::string> expected{
        "ball_starting.txt:5: level 5 fires 0 balls a turn; it needs at least 1",
        "ball_starting.txt:6: level 6 fires 5000 balls a turn; at most 1000 make sense",
        "ball_starting.txt:12: \"x\" is not a ball count",
        "mapdata1.txt:2: \"abc\" is not an integer",
        // the bytes of a picture: today they read as an empty level
        "mapdata2.txt:1: \"\\x89PNG\\x0d\\x0a\\x1a\\x0a\\x00\\x00\" is not an integer",
        "mapdata2.txt:4: \"\\xff\\xfe\" is not an integer",
        // today dropped without a word, so every later cell moves down one
        "mapdata3.txt:5: number 4294967296 does not fit in 32 bits",
        "mapdata4.txt:4: cell 13 (row 1, column 4): code 2 doubles 1073741824, which does not fit in 32 bits",
        "mapdata7.txt: is a folder, not a text",
        "ball_starting.txt:8: level 8 has a ball count but no level text mapdata8.txt",
        "mapdata9.txt:1: no full stop between codes and numbers",
        "mapdata10.txt:3: 18 codes but 17 numbers",
        "mapdata11.txt:2: empty code between two commas",
        "mapdata13.txt:1: warning: cell 13 (row 1, column 4) has code 11, which places nothing",
        "mapdata13.txt:4: warning: the brick of cell 14 (row 1, column 5) has number 0 and breaks at the first hit",
        "mapdata13.txt: no ball count: ball_starting.txt has 12 lines",
        "mapdata14.txt: missing: the level numbers have a gap below level 15",
        "mapdata15.txt: no ball count: ball_starting.txt has 12 lines",
    };
    for (const std::string& finding : expected) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), finding), lines.end()) << finding << "\nin:\n" << text;
    }
    ASSERT_EQ(lines.size(), expected.size() + 1) << "nothing but the faults above, then the summary:\n" << text;
    EXPECT_EQ(lines.back(), "15 levels, 16 errors, 2 warnings");
}

TEST(LevelCheck, AFolderThatIsNotThereFails) {
    std::ostringstream out;
    EXPECT_EQ(app::CheckLevels("/nonexistent/brickvolley-levels", out), 1);
    EXPECT_NE(out.str().find("not a folder"), std::string::npos) << out.str();
}

}  // namespace
