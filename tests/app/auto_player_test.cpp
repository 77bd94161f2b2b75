// `brickvolley autoplay` as a user runs it: levels played to their end
// through the game, one JSON line each, the same result for the same seed,
// and aims chosen from snapshots beat shots fired without looking.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/auto_player.h"

namespace {

// One run of the binary: its exit code, or -1 if it did not end by itself, the JSON lines it
// printed, and the complete output, which the tests show when a check fails.
struct Outcome {
    int code;
    std::vector<nlohmann::json> lines;
    std::string text;
};

// Runs the binary through the shell and waits for its end. Standard error is merged into the
// output, so error messages can be searched in the text, while only lines that begin with a brace
// are parsed.
Outcome RunBinary(const std::string& arguments) {
    const std::string command = std::string(BRICKVOLLEY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    // pclose returns a wait status, not the exit code, so it has to be unpacked. A process ended
    // by a signal, or a pipe that never opened, gives -1, which no test takes for a result.
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, output};
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("{")) outcome.lines.push_back(nlohmann::json::parse(line));
    }
    return outcome;
}

// Gives each test a data folder of its own, filled with small hand-made levels, so the outcome
// does not depend on the shipped ones.
class AutoPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run side by side do
        // not share files.
        folder = std::filesystem::temp_directory_path() /
                 ("brickvolley-autoplay-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off never reached TearDown; its leftover levels must not be read
        // by this one.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // binary is started.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(folder / name) << text; }
    // A level of nine rows from the top, one text line a row.
    void Level(int number, const std::vector<std::string>& codes, const std::vector<std::string>& numbers) const {
        // Rows are joined by a comma and a line break, and a line with a single dot parts the
        // brick codes from their numbers. Codes A, B with numbers C, D become "A,", "B", ".",
        // "C,", "D", one to a line.
        std::string text;
        for (std::size_t row = 0; row < codes.size(); ++row) text += (row ? ",\n" : "") + codes[row];
        text += "\n.\n";
        for (std::size_t row = 0; row < numbers.size(); ++row) text += (row ? ",\n" : "") + numbers[row];
        Write("mapdata" + std::to_string(number) + ".txt", text + "\n");
    }
    std::string Data() const { return "--data " + folder.string(); }
    std::filesystem::path folder;
};

// Nine cells, the width of the board; it serves as an empty row of codes and of numbers alike.
const std::string kEmptyRow = "0,0,0,0,0,0,0,0,0";

TEST_F(AutoPlayTest, PlaysEachLevelToItsEndAndASeededRunRepeats) {
    Write("ball_starting.txt", "3\n6\n");
    Level(1, {"0,0,0,1,1,1,0,0,0", kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow},
          {"0,0,0,2,2,2,0,0,0", kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow});
    // A rotator and a laser among the bricks: the rotator's throw is random, so the seed matters.
    Level(2, {"1,1,1,1,1,1,1,1,1", "0,0,24,0,0,0,18,0,0", "1,1,0,0,1,0,0,1,1", kEmptyRow, kEmptyRow, kEmptyRow},
          {"2,2,2,2,2,2,2,2,2", kEmptyRow, "1,1,0,0,1,0,0,1,1", kEmptyRow, kEmptyRow, kEmptyRow});
    // Two levels on two jobs: either may finish first, but the lines must still come out in level
    // order, which the check of "level" against the index relies on.
    const std::string command = Data() + " --seed 7 autoplay --level 1-2 --aims 4 --jobs 2";
    const Outcome first = RunBinary(command);
    ASSERT_EQ(first.code, 0) << first.text;
    ASSERT_EQ(first.lines.size(), 2u) << first.text;
    for (std::size_t index = 0; index < first.lines.size(); ++index) {
        const nlohmann::json& line = first.lines[index];
        SCOPED_TRACE(line.dump());
        EXPECT_EQ(line["level"], index + 1);
        EXPECT_EQ(line["won"], true);
        EXPECT_EQ(line["outcome"], "won");
        EXPECT_GE(line["turns"].get<int>(), 1);
        EXPECT_EQ(line["continues"], 0);
        EXPECT_GT(line["score"].get<int>(), 0);
        EXPECT_GE(line["stars"].get<int>(), 1);
        EXPECT_TRUE(line.contains("wallSeconds"));
        // Each turn tries all four aims before one is chosen, so a level won in 3 turns reports 12
        // candidates.
        EXPECT_EQ(line["candidatesPlayed"], 4 * line["turns"].get<int>());
        EXPECT_EQ(line["replayMismatches"], 0) << "the chosen aim plays again exactly as in its snapshot";
    }
    const Outcome second = RunBinary(command);
    ASSERT_EQ(second.lines.size(), 2u) << second.text;
    for (std::size_t index = 0; index < 2; ++index) {
        nlohmann::json a = first.lines[index];
        nlohmann::json b = second.lines[index];
        // The time on the wall clock differs from run to run; everything else in the line must be
        // equal for the same seed.
        a.erase("wallSeconds");
        b.erase("wallSeconds");
        EXPECT_EQ(a, b);
    }
}

TEST_F(AutoPlayTest, AimsFromSnapshotsWinWhereShotsWithoutLookingLose) {
    // Bricks only along the left wall, two rows above the danger: steep shots up the middle never reach
    // them in time; one of the candidate aims finds them.
    Write("ball_starting.txt", "4\n");
    std::vector<std::string> codes(7, kEmptyRow);
    std::vector<std::string> numbers(7, kEmptyRow);
    // Rows count from 0 at the top, so of the seven rows 3 and 4 hold bricks and 5 and 6 stay
    // empty below them. Two bricks of five in each row make 20 hits in all.
    for (int row = 3; row <= 4; ++row) {
        codes[row] = "1,1,0,0,0,0,0,0,0";
        numbers[row] = "5,5,0,0,0,0,0,0,0";
    }
    Level(1, codes, numbers);
    // Without diamonds no continue can be paid for, so the aims alone decide between winning and
    // losing, here and in the blind run below.
    const Outcome best = RunBinary(Data() + " autoplay --level 1 --aims 8 --diamonds 0");
    ASSERT_EQ(best.lines.size(), 1u) << best.text;
    EXPECT_EQ(best.lines[0]["won"], true) << best.text;
    EXPECT_EQ(best.lines[0]["continues"], 0) << best.text;
    const Outcome steep = RunBinary(Data() + " autoplay --level 1 --policy blind-steep --diamonds 0");
    ASSERT_EQ(steep.lines.size(), 1u) << steep.text;
    EXPECT_EQ(steep.lines[0]["policy"], "blind-steep");
    EXPECT_EQ(steep.lines[0]["won"], false) << steep.text;
}

TEST_F(AutoPlayTest, InDangerItPaysForContinuesWithTheDiamondsItIsGiven) {
    // A full row of sixes one row above the danger line: three balls cannot clear it before it steps down.
    Write("ball_starting.txt", "3\n");
    // Nine bricks of six need 54 hits, far more than three balls make before the row moves down.
    Level(1, {kEmptyRow, kEmptyRow, kEmptyRow, "1,1,1,1,1,1,1,1,1"},
          {kEmptyRow, kEmptyRow, kEmptyRow, "6,6,6,6,6,6,6,6,6"});
    struct Case {
        int diamonds;
        bool won;
        const char* outcome;
    };
    // The same level with and without money: only the diamonds differ, so they alone explain the
    // two outcomes.
    for (const Case& entry : {Case{50, true, "won"}, Case{0, false, "lost: the continue could not be paid"}}) {
        SCOPED_TRACE(entry.diamonds);
        const Outcome played = RunBinary(Data() + " autoplay --level 1 --aims 6 --diamonds " +
                                         std::to_string(entry.diamonds));
        ASSERT_EQ(played.lines.size(), 1u) << played.text;
        const nlohmann::json& line = played.lines[0];
        EXPECT_EQ(line["won"], entry.won) << line.dump();
        EXPECT_EQ(line["outcome"], entry.outcome) << line.dump();
        if (entry.won) {
            // At least one continue proves that the win was paid for; the upper bound keeps the
            // player from buying its way through without end.
            EXPECT_GE(line["continues"].get<int>(), 1) << line.dump();
            EXPECT_LE(line["continues"].get<int>(), 3) << line.dump();
        } else {
            EXPECT_EQ(line["continues"], 0) << line.dump();
        }
    }
}

TEST_F(AutoPlayTest, ALevelThatCannotStartIsAnErrorAndABadRangeIsRefused) {
    Write("ball_starting.txt", "3\n");
    // The dot ends the codes, so "oops" stands where the second code should be. The fault shows
    // only when the level is loaded, which is why it comes back as a JSON line with the outcome
    // "error".
    Write("mapdata1.txt", "1,oops.1,1");
    const Outcome broken = RunBinary(Data() + " autoplay --level 1");
    EXPECT_EQ(broken.code, 1);
    ASSERT_EQ(broken.lines.size(), 1u) << broken.text;
    EXPECT_EQ(broken.lines[0]["outcome"], "error");
    EXPECT_NE(broken.lines[0]["error"].get<std::string>().find("\"oops\" is not an integer"), std::string::npos)
        << broken.text;

    // Zero, a range that runs backwards, a word, a range without an end, and a negative number.
    // The last begins with a dash but must still reach the range check as the value of --level.
    for (const char* range : {"0", "5-2", "x", "1-", "-3"}) {
        SCOPED_TRACE(range);
        const Outcome refused = RunBinary(Data() + " autoplay --level " + range);
        EXPECT_EQ(refused.code, 1);
        EXPECT_NE(refused.text.find("--level must be"), std::string::npos) << refused.text;
    }
}

TEST_F(AutoPlayTest, TheHumanPlayerAimsOnceATurnAtOneOfThreeAimsWithASeededHand) {
    // Hard bricks in the lowest row, with a hole under one more: the lowest brick is the threat, the hole a way
    // behind the row, and a turn that breaks nothing sends the player to the next kind of aim.
    Write("ball_starting.txt", "5\n");
    std::vector<std::string> codes(7, kEmptyRow);
    std::vector<std::string> numbers(7, kEmptyRow);
    // Column 3, counted from 0, is the hole in the lowest row; the brick in row 4 stands above it
    // in the same column. With forty hits on each brick and five balls, turns without a break come
    // soon.
    codes[6] = "1,1,1,0,1,1,1,1,1";
    numbers[6] = "40,40,40,0,40,40,40,40,40";
    codes[4] = "0,0,0,1,0,0,0,0,0";
    numbers[4] = "0,0,0,40,0,0,0,0,0";
    Level(1, codes, numbers);
    // Plays the level with the given seed and returns its line without the wall time, so that two
    // results can be compared whole.
    const auto play = [&](int seed) {
        const Outcome played = RunBinary(Data() + " --seed " + std::to_string(seed) + " autoplay --level 1 --policy human");
        EXPECT_EQ(played.code, 0) << played.text;
        EXPECT_EQ(played.lines.size(), 1u) << played.text;
        // ASSERT macros need a function that returns void, so the checks above do not stop the
        // lambda. The empty object keeps a run without output from reading past the end of the
        // vector.
        nlohmann::json line = played.lines.empty() ? nlohmann::json::object() : played.lines[0];
        line.erase("wallSeconds");
        return line;
    };
    const nlohmann::json first = play(3);
    ASSERT_EQ(first["policy"], "human") << first.dump();
    EXPECT_FALSE(first.contains("candidatesPlayed")) << "a person tries nothing first";
    const nlohmann::json& shots = first["shots"];
    ASSERT_EQ(shots.size(), first["turns"].get<std::size_t>()) << "one aim a turn";
    std::set<std::string> kinds;
    for (const nlohmann::json& shot : shots) {
        SCOPED_TRACE(shot.dump());
        kinds.insert(shot["kind"].get<std::string>());
        // The signed error of the shot: an aim of 60 degrees fired at 61.2 gives 1.2, and
        // errorDegrees must report the same. The 0.01 in both checks leaves room for rounding.
        const double off = shot["firedDegrees"].get<double>() - shot["aimDegrees"].get<double>();
        EXPECT_LE(std::abs(off), 1.5 + 0.01) << "the ball leaves within the hand's error of the aim";
        EXPECT_NEAR(off, shot["errorDegrees"].get<double>(), 0.01);
    }
    // Comparing sets asks for all three kinds and for no other, whatever their order or number.
    EXPECT_EQ(kinds, (std::set<std::string>{"lowest-brick", "gap", "wall-bounce"})) << shots.dump();
    EXPECT_EQ(play(3), first) << "the same seed plays the same level again";
    EXPECT_NE(play(4)["shots"], shots) << "another seed, another hand";
}

TEST_F(AutoPlayTest, CountsTheTurnsInWhichNoBrickBroke) {
    Write("ball_starting.txt", "4\n6\n");
    // Level 1: four bricks of fifty along the left wall, two rows above the danger: four balls a turn hit them
    // but no turn breaks one.
    std::vector<std::string> codes(7, kEmptyRow);
    std::vector<std::string> numbers(7, kEmptyRow);
    for (int row = 3; row <= 4; ++row) {
        // Two hundred hits in all and fifty for a single brick, so the level is lost long before
        // the first one could break.
        codes[row] = "1,1,0,0,0,0,0,0,0";
        numbers[row] = "50,50,0,0,0,0,0,0,0";
    }
    Level(1, codes, numbers);
    // Level 2: a full row of ones right over the launch: every volley breaks some until none is left.
    Level(2, {kEmptyRow, kEmptyRow, "1,1,1,1,1,1,1,1,1", kEmptyRow, kEmptyRow, kEmptyRow},
          {kEmptyRow, kEmptyRow, "1,1,1,1,1,1,1,1,1", kEmptyRow, kEmptyRow, kEmptyRow});
    const Outcome played = RunBinary(Data() + " autoplay --level 1-2 --policy blind-steep --diamonds 0");
    ASSERT_EQ(played.lines.size(), 2u) << played.text;
    const nlohmann::json& nothing = played.lines[0];
    EXPECT_EQ(nothing["won"], false) << nothing.dump();
    // With at least two turns played, the equality below shows that the count goes on from turn to
    // turn and does not stop at one.
    EXPECT_GE(nothing["turns"].get<int>(), 2) << nothing.dump();
    EXPECT_EQ(nothing["turnsWithoutBreak"], nothing["turns"]) << nothing.dump();
    const nlohmann::json& always = played.lines[1];
    EXPECT_EQ(always["won"], true) << always.dump();
    EXPECT_EQ(always["turnsWithoutBreak"], 0) << always.dump();
}

// The quick smoke over the shipped set; `make levels-report` plays every level.
TEST(AutoPlayShipped, TheFirstShippedLevelsAreWonWithoutAContinue) {
    // Needs no fixture: the levels are read from the shipped data folder, whose path the build
    // passes in as a macro.
    const Outcome played =
        RunBinary(std::string("--data ") + BRICKVOLLEY_SOURCE_DATA_DIR + " autoplay --level 1-2 --aims 4 --jobs 2");
    ASSERT_EQ(played.code, 0) << played.text;
    ASSERT_EQ(played.lines.size(), 2u) << played.text;
    for (const nlohmann::json& line : played.lines) {
        EXPECT_EQ(line["won"], true) << line.dump();
        // A continue would still let the level count as won, so it is ruled out separately: the
        // first levels must be winnable without spending anything.
        EXPECT_EQ(line["continues"], 0) << line.dump();
    }
}

// The result comes back through the two references, and the return value tells whether the text
// was accepted. A single level is a range of one, so "12" sets both ends to 12.
TEST(AutoPlayRange, ReadsALevelOrARange) {
    int first = 0;
    int last = 0;
    EXPECT_TRUE(app::ParseLevelRange("12", first, last));
    EXPECT_EQ(first, 12);
    EXPECT_EQ(last, 12);
    EXPECT_TRUE(app::ParseLevelRange("1-150", first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 150);
    // Only plain digits with at most one dash between them pass: a sign, spaces or a second dash
    // are refused, as are zero, a range that runs backwards and a number that is too large.
    for (const char* bad : {"", "0", "3-1", "a-b", "1-2-3", "+4", "1 - 2", "9999999"}) {
        EXPECT_FALSE(app::ParseLevelRange(bad, first, last)) << bad;
    }
}

}  // namespace
