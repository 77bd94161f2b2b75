// `brickvolley levels check`: the shipped levels pass; a folder of broken
// levels kept as a fixture fails with one finding a fault, on the right line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
        "ball_starting.txt:5:1: level 5 fires 0 balls a turn; it needs at least 1",
        "ball_starting.txt:6:1: level 6 fires 5000 balls a turn; at most 1000 make sense",
        "ball_starting.txt:12:1: \"x\" is not a ball count",
        "mapdata1.txt:2:5: \"abc\" is not an integer",
        // the bytes of a picture: today they read as an empty level
        "mapdata2.txt:1:1: \"\\x89PNG\\x0d\\x0a\\x1a\\x0a\\x00\\x00\" is not an integer",
        "mapdata2.txt:4:1: \"\\xff\\xfe\" is not an integer",
        // today dropped without a word, so every later cell moves down one
        "mapdata3.txt:5:9: number 4294967296 does not fit in 32 bits",
        "mapdata4.txt:4:9: cell 13 (row 1, column 4): code 2 doubles 1073741824, which does not fit in 32 bits",
        "mapdata7.txt: is a folder, not a text",
        "ball_starting.txt:8: level 8 has a ball count but no level text mapdata8.txt",
        "mapdata9.txt:1: no full stop between codes and numbers",
        // the numbers begin on line 4: that is where to count them
        "mapdata10.txt:4:1: 18 codes but 17 numbers",
        // an empty cell takes no place, as in the game; here it leaves the codes one short of the numbers
        "mapdata11.txt:2:7: warning: empty code between two commas takes no place",
        "mapdata11.txt:4:1: 17 codes but 18 numbers",
        "mapdata13.txt:1:9: warning: cell 13 (row 1, column 4) has code 11, which places nothing",
        "mapdata13.txt:4:7: warning: the brick of cell 14 (row 1, column 5) has number 0 and breaks at the first hit",
        "mapdata13.txt: no ball count: ball_starting.txt has 12 lines",
        "mapdata14.txt: missing: the level numbers have a gap below level 15",
        "mapdata15.txt: no ball count: ball_starting.txt has 12 lines",
    };
    for (const std::string& finding : expected) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), finding), lines.end()) << finding << "\nin:\n" << text;
    }
    ASSERT_EQ(lines.size(), expected.size() + 1) << "nothing but the faults above, then the summary:\n" << text;
    EXPECT_EQ(lines.back(), "15 levels, 16 errors, 3 warnings");
}

// A designer's folder: what `levels list` tabulates and what `levels check --level N` says of one level.
TEST(LevelCheck, TheListAndTheCheckOfOneLevelSizeUpEachLevel) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brickvolley-level-list-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Level 1: two rows, a brick of 4, a code-2 brick of 6 (it shows 12) and a laser.
    std::ofstream(folder / "mapdata1.txt") << "0,0,0,0,1,0,0,0,0,\n0,2,0,0,0,0,18,0,0\n.\n"
                                              "0,0,0,0,4,0,0,0,0,\n0,6,0,0,0,0,0,0,0\n";
    // Level 2: ten rows and a half, with bricks in the lowest row from the start.
    std::string codes;
    std::string numbers;
    for (int cell = 93; cell >= 0; --cell) {
        const bool brick = cell == 0 || cell == 2 || cell == 93;
        codes += std::string(brick ? "1" : "0") + (cell ? "," : "");
        numbers += std::string(brick ? "7" : "0") + (cell ? "," : "");
    }
    std::ofstream(folder / "mapdata2.txt") << codes << "\n.\n" << numbers << "\n";
    std::ofstream(folder / "mapdata3.txt") << "1,x.1,1";
    std::ofstream(folder / "ball_starting.txt") << "3\n12\n4\n";

    std::ostringstream list;
    EXPECT_EQ(app::ListLevels(folder, list), 0);
    const std::vector<std::string> rows = Lines(list.str());
    ASSERT_EQ(rows.size(), 5u) << list.str();
    EXPECT_EQ(rows[0], " level     rows   bricks specials    balls     highest");
    EXPECT_EQ(rows[1], "     1        2        2        1        3          12");
    EXPECT_EQ(rows[2], "     2       11        3        0       12           7");
    EXPECT_EQ(rows[3], "     3  does not pass the check: see levels check --level 3");
    EXPECT_EQ(rows[4], "3 levels, 1 that do not pass the check");

    std::ostringstream one;
    EXPECT_EQ(app::CheckLevels(folder, one, 2), 0) << "a warning does not fail the check";
    std::string text = one.str();
    for (std::size_t at = text.find(folder.string() + "/"); at != std::string::npos;
         at = text.find(folder.string() + "/")) {
        text.erase(at, folder.string().size() + 1);
    }
    const std::vector<std::string> lines = Lines(text);
    // A short row is the top one, at the start of the text; the lowest row ends it: each warning points at its token.
    ASSERT_EQ(lines.size(), 5u) << text;
    EXPECT_EQ(lines[0], "mapdata2.txt:1:1: warning: 94 cells do not fill whole rows of 9") << text;
    EXPECT_EQ(lines[1], "mapdata2.txt:1:187: warning: bricks stand in the lowest row (columns 0, 2): in danger at "
                        "the first board step");
    EXPECT_EQ(lines[3], "     2       11        3        0       12           7");
    EXPECT_EQ(lines[4], "level 2, 0 errors, 2 warnings");

    std::ostringstream broken;
    EXPECT_EQ(app::CheckLevels(folder, broken, 3), 1);
    EXPECT_NE(broken.str().find("mapdata3.txt:1:3: \"x\" is not an integer"), std::string::npos) << broken.str();
    EXPECT_NE(broken.str().find("level 3, 1 errors, 0 warnings"), std::string::npos) << broken.str();
    std::filesystem::remove_all(folder);
}

TEST(LevelCheck, AFolderThatIsNotThereFails) {
    std::ostringstream out;
    EXPECT_EQ(app::CheckLevels("/nonexistent/brickvolley-levels", out), 1);
    EXPECT_NE(out.str().find("not a folder"), std::string::npos) << out.str();
}

}  // namespace
