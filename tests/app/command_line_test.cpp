// The executable as a user runs it: exit codes and messages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/profile_lock.h"

namespace {

// What one run left behind. `code` is the exit status of the shell that ran the command, or -1
// when the pipe could not be opened or the shell did not exit normally; `output` holds stdout and
// stderr together, in the order they arrived.
struct Outcome {
    int code;
    std::string output;
};

// The command goes through the shell exactly as joined here. `prefix` gets no space after it, so
// it must bring its own ("timeout 60 "), and it may be variable assignments or a wrapping command.
// The arguments are not quoted, so the shell splits them at spaces.
Outcome RunBinary(const std::string& arguments, const std::string& prefix = "") {
    // Messages go to stderr and dumps to stdout; joining the streams lets a test search one string
    // for both.
    const std::string command = prefix + std::string(BRICKVOLLEY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    // A line longer than 4095 characters arrives in several pieces. Appending them in turn
    // rebuilds it, so long dump lines stay whole.
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The dump lines of a run's output; the debug log shares the stream.
std::vector<nlohmann::json> Dumps(const std::string& output) {
    // A dump is recognised by `{"` at the very start of its line, so it has to be a single line
    // with nothing before it. A line that starts so but is not JSON makes parse throw, which fails
    // the test instead of dropping the line.
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("{\"")) dumps.push_back(nlohmann::json::parse(line));
    }
    return dumps;
}

// Gives each test a folder of its own for scripts, level data and profiles. The tests pass its
// paths to the program, so runs that share a profile do so only within one test.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart the same test run at the same time from another build or checkout.
        folder = std::filesystem::temp_directory_path() /
                 ("brickvolley-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(getpid()));
        // Process ids are reused, so a folder of the same name may be left from a test run that
        // was cut short; its profile would change what the program does.
        std::filesystem::remove_all(folder);
        // This makes the test's folder and `data` within it. Write makes no folders, so a test
        // that needs another one creates it first.
        std::filesystem::create_directories(folder / "data");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // An existing file is replaced. The stream is a temporary, so it is flushed and closed at the
    // end of the statement, and a program started next reads the whole text.
    void Write(const std::filesystem::path& file, const std::string& text) const { std::ofstream(folder / file) << text; }
    std::filesystem::path folder;
};

TEST_F(CommandLineTest, HelpAndVersion) {
    const Outcome help = RunBinary("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("script"), std::string::npos);
    EXPECT_NE(help.output.find("--profile"), std::string::npos);
    const Outcome version = RunBinary("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.output.find("brickvolley"), std::string::npos);
}

TEST_F(CommandLineTest, LevelsAloneShowsItsUsageAndHelpListsEveryExitCode) {
    const Outcome levels = RunBinary("levels");
    EXPECT_EQ(levels.code, 1);
    EXPECT_NE(levels.output.find("Usage: brickvolley levels"), std::string::npos) << levels.output;
    EXPECT_NE(levels.output.find("check"), std::string::npos) << levels.output;
    const Outcome help = RunBinary("--help");
    // The line break, the two spaces before and the two after tie the match to the start of a help
    // line: for 2 the text sought is "\n  2  ", which a digit elsewhere in the help does not
    // satisfy.
    for (const char* code : {"0  ", "1  ", "2  ", "3  "}) {
        EXPECT_NE(help.output.find(std::string("\n  ") + code), std::string::npos) << code << help.output;
    }
    // The option is given without its value.
    EXPECT_EQ(RunBinary("--seed").code, 1) << "a mistake on the command line is a 1";
}

TEST_F(CommandLineTest, EveryRunStartsWithTheSoundOnAndTheMenu) {
    Write("first.script", "start\nclick SettingStart.Show\nclick SettingStart.ButtonSound\ndump\nquit\n");
    const std::string profile = "--profile " + (folder / "profile").string();
    // The first run turns the sound off in the profile the second run will use. Checking that the
    // dump shows it off matters: otherwise the second run's "sound on" would prove nothing about a
    // new start.
    const Outcome first = RunBinary(profile + " script " + (folder / "first.script").string());
    EXPECT_NE(first.output.find("\"sound\":false"), std::string::npos) << first.output;
    Write("second.script", "start\ndump\n");
    const Outcome second = RunBinary(profile + " script " + (folder / "second.script").string());
    EXPECT_NE(second.output.find("\"sound\":true"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("\"scene\":2"), std::string::npos) << second.output;
}

TEST_F(CommandLineTest, AScriptPrintsOneJsonLinePerDump) {
    Write("run.script", "start 1\ndump\nwait 0.5\ndump\n");
    const Outcome outcome = RunBinary("script " + (folder / "run.script").string());
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    // Both streams are counted, so the two dumps must be the whole output: a single log line or
    // message beside them would make this fail.
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 2);
    EXPECT_NE(outcome.output.find("\"levelPlaying\":1"), std::string::npos);
}

TEST_F(CommandLineTest, BrokenLevelDataEndsTheRunWithItsNameAndANonZeroCode) {
    // The ball count is in order, so the map is the only thing that can stop the level. Its text
    // has codes but no "." line to divide them from the numbers.
    Write("data/ball_starting.txt", "3\n");
    Write("data/mapdata1.txt", "1,1,1");
    Write("run.script", "start 1\ndump\n");
    const Outcome outcome =
        RunBinary("--data " + (folder / "data").string() + " script " + (folder / "run.script").string());
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.output.find("mapdata1.txt"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("no full stop"), std::string::npos) << outcome.output;
}

TEST_F(CommandLineTest, ABadScriptLineIsReportedWithItsNumber) {
    Write("run.script", "start\n\n# a comment\njump 3\n");
    const Outcome outcome = RunBinary("script " + (folder / "run.script").string());
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.output.find("run.script:4: unknown command \"jump\""), std::string::npos) << outcome.output;
}

TEST_F(CommandLineTest, AProfileKeepsPreferencesBetweenRuns) {
    Write("first.script", "start 1\nwait 0.5\nquit\n");
    const std::string profile = "--profile " + (folder / "profile").string();
    EXPECT_EQ(RunBinary(profile + " script " + (folder / "first.script").string()).code, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "profile" / "prefs.sqlite"));
    // The second script has no `start`, so the value it dumps must come from what the first run
    // stored and not from a level started again.
    Write("second.script", "dump\n");
    const Outcome second = RunBinary(profile + " script " + (folder / "second.script").string());
    EXPECT_NE(second.output.find("\"j\":1"), std::string::npos) << second.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "profile" / "analytics.jsonl"));
}

// A game saved, the program quit, and the next run of the program resuming it: the board, the
// numbers, the score, the balls and the launch point come back as they were at the last save.
TEST_F(CommandLineTest, AQuitGameResumesAsItWasLastSaved) {
    // Eleven rows, so two are still to come after the first step. Row 3 holds doubled bricks of 5
    // and, in column 3, a brick of 1 that the first volley, aimed at it, breaks.
    const std::string empty = "0,0,0,0,0,0,0,0,0";
    // The text lists the cells backwards: its last entry is cell 0, and cell = row * 9 + column.
    // These two lines are therefore rows 10 and 9, the last to come onto the board, with different
    // numbers (7 and 8) so that mixing them up would show.
    std::string codes = "0,0,0,0,1,0,0,0,0,\n0,0,0,0,1,0,0,0,0";
    std::string numbers = "0,0,0,0,7,0,0,0,0,\n0,0,0,0,8,0,0,0,0";
    // Counting down writes the highest row first. In the line for row 3 the lone 1 is the sixth
    // entry, which read backwards is column 8 - 5 = 3, so cell 3 * 9 + 3 = 30. The comma goes
    // before each row, which leaves none after the last.
    for (int row = 8; row >= 0; --row) {
        codes += ",\n" + (row == 3 ? std::string("2,2,2,2,2,1,2,2,2") : empty);
        numbers += ",\n" + (row == 3 ? std::string("5,5,5,5,5,1,5,5,5") : empty);
    }
    Write("data/mapdata1.txt", codes + "\n.\n" + numbers + "\n");
    Write("data/ball_starting.txt", "3\n");
    // The release fires the first volley, and the wait must be long enough for the balls to come
    // back and the board to step. The dump is then taken between volleys, the state a later run is
    // expected to return to.
    const std::string firstTurn = "start 1\npress 1.04 0.33\nrelease\nwait 8\ndump\n";

    struct Case {
        const char* what;
        const char* beforeQuit;  // after the dump of the saved state
    };
    // Both cases are held to the same dump. In the second one the quit comes while balls are
    // flying, so whatever that unfinished volley changed must not turn up in the resumed game.
    const std::vector<Case> cases{
        {"quit after a board step", "quit\n"},
        {"quit in the middle of the next volley", "press -1 0\nrelease\nwait 0.5\nquit\n"},
    };
    using nlohmann::json;
    // What is compared, read from a dump; `shift` is the number of cells the board has moved below
    // its lowest row, which the saved lists leave out.
    const std::vector<std::pair<const char*, std::function<json(const json&, std::size_t)>>> compared{
        {"codes", [](const json& dump, std::size_t shift) {
             // Skipping the first `shift` cells lines the two lists up. After one step the shift
             // is 9, so cell 9 of the saved list is compared with cell 0 of the resumed one.
             return json(std::vector<int>(dump["keysDim"].begin() + static_cast<long>(shift), dump["keysDim"].end()));
         }},
        {"numbers", [](const json& dump, std::size_t shift) {
             return json(std::vector<int>(dump["valuesDim"].begin() + static_cast<long>(shift), dump["valuesDim"].end()));
         }},
        {"score", [](const json& dump, std::size_t) { return dump["game"]["score"]; }},
        {"balls per turn", [](const json& dump, std::size_t) { return dump["game"]["totalBall"]; }},
        {"launch point", [](const json& dump, std::size_t) { return dump["game"]["posBallFirst"]; }},
        {"level", [](const json& dump, std::size_t) { return dump["game"]["levelPlaying"]; }},
        {"pieces on the board", [](const json& dump, std::size_t shift) {
             // Pieces are matched by kind, cell and number. Sorting them takes away the order in
             // which the dump lists them, which is no part of the saved game.
             std::vector<std::tuple<std::string, int, int>> pieces;
             for (const json& piece : dump["pieces"]) {
                 // `stt` counts cells as the code list does, so it takes the same shift: a piece
                 // at cell 31 before the quit is expected at 22 after one step. A piece without a
                 // number is read as 0.
                 pieces.emplace_back(piece["pool"], piece["stt"].get<int>() - static_cast<int>(shift),
                                     piece.value("value", 0));
             }
             std::sort(pieces.begin(), pieces.end());
             return json(pieces);
         }},
    };

    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Without this the second case would begin by resuming the game the first case left, not
        // with a new level.
        std::filesystem::remove_all(folder / "profile");
        const std::string options =
            "--profile " + (folder / "profile").string() + " --data " + (folder / "data").string() + " script ";
        Write("first.script", firstTurn + entry.beforeQuit);
        const Outcome first = RunBinary(options + (folder / "first.script").string());
        ASSERT_EQ(first.code, 0) << first.output;
        // One dump exactly, since front() below needs a list that is not empty. The ASSERT macros
        // leave the test here rather than let it go on with no state to compare.
        ASSERT_EQ(Dumps(first.output).size(), 1u) << first.output;
        const json saved = Dumps(first.output).front();
        // What makes the round trip worth making.
        ASSERT_GT(saved["game"]["score"].get<int>(), 0) << "a brick was broken";
        ASSERT_NE(saved["game"]["posBallFirst"][0].get<float>(), 0.0f) << "the launch point moved";
        ASSERT_EQ(saved["game"]["slMoveNext"], 1) << "the board stepped once";
        ASSERT_LT(saved["game"]["loaded"].get<int>(), static_cast<int>(saved["keysDim"].size())) << "rows to come";
        // Cells 27 to 35 are row 3. Cell 30 is left out because its code was 1 from the start and
        // would prove no hit; the others began as 2. The positions still count from the level's
        // first row, as the step has not removed anything from this list.
        const auto hitDoubled = [&saved] {
            for (int cell = 27; cell < 36; ++cell) {
                if (cell != 30 && saved["keysDim"][static_cast<std::size_t>(cell)] == 1) return true;
            }
            return false;
        };
        ASSERT_TRUE(hitDoubled()) << "a doubled brick was hit: its code is 1 now";

        // The same profile, data and level as before: a plain `start 1` is what has to pick up the
        // saved game.
        Write("second.script", "start 1\ndump\n");
        const Outcome second = RunBinary(options + (folder / "second.script").string());
        ASSERT_EQ(second.code, 0) << second.output;
        ASSERT_EQ(Dumps(second.output).size(), 1u) << second.output;
        const json resumed = Dumps(second.output).front();
        EXPECT_EQ(resumed["game"]["slMoveNext"], 0) << "the saved lists start at the board's lowest row";
        // Nine cells to a row, times the one step asserted above, gives 9. Row 3, cells 27 to 35
        // in the saved dump, is thus cells 18 to 26 in the resumed one.
        const std::size_t shift = 9 * saved["game"]["slMoveNext"].get<std::size_t>();
        // EXPECT rather than ASSERT, so one run reports all the values that differ.
        for (const auto& [what, read] : compared) EXPECT_EQ(read(saved, shift), read(resumed, 0)) << what;
        // Each piece stands where it stood, to within the 0.01 a board step falls short of a row.
        std::map<std::pair<std::string, int>, std::pair<float, float>> where;
        // The positions are filed under the cell number the piece should have after the resume, so
        // the loop below can look them up without shifting again.
        for (const json& piece : saved["pieces"]) {
            where[{piece["pool"], piece["stt"].get<int>() - static_cast<int>(shift)}] = {piece["x"], piece["y"]};
        }
        for (const json& piece : resumed["pieces"]) {
            const auto found = where.find({piece["pool"], piece["stt"].get<int>()});
            if (found == where.end()) continue;  // reported by the table above
            EXPECT_FLOAT_EQ(piece["x"].get<float>(), found->second.first) << piece.dump();
            // Only the height gets this tolerance, as a step moves the board vertically. The limit
            // is a little over 0.01 to leave room for float rounding; `x` must match as closely as
            // floats do.
            EXPECT_NEAR(piece["y"].get<float>(), found->second.second, 0.0101f) << piece.dump();
        }
    }
}

}  // namespace

namespace {

TEST_F(CommandLineTest, TheLevelCheckPassesTheStarterLevelsAndNamesBrokenOnes) {
    const Outcome starters = RunBinary("levels check " + std::string(BRICKVOLLEY_SOURCE_DATA_DIR));
    EXPECT_EQ(starters.code, 0) << starters.output;
    // The text starts after the number of levels, so adding a starter level does not break the
    // test, while one error or warning does.
    EXPECT_NE(starters.output.find(" levels, 0 errors, 0 warnings"), std::string::npos) << starters.output;

    // Two ball counts announce two levels, but only the first gets a map. One check must therefore
    // report both the code 99 in level 1 and the missing file of level 2, not stop at the first
    // fault.
    Write("data/ball_starting.txt", "3\n4\n");
    Write("data/mapdata1.txt", "1,0,99.5,0,0");
    const Outcome broken = RunBinary("levels check " + (folder / "data").string());
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.output.find("code 99"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("mapdata2.txt"), std::string::npos) << broken.output;
}

// A level tried with play --level that would not start is said before any window opens (none is needed).
TEST_F(CommandLineTest, PlayingOneLevelThatCannotStartSaysWhyWithoutAWindow) {
    // A single count covers level 1 only. Level 2 has a map but no count, level 7 has neither, and
    // level 1 has an "x" among its codes, so each case below meets a different obstacle.
    Write("data/ball_starting.txt", "3\n");
    Write("data/mapdata1.txt", "1,x.1,1");
    Write("data/mapdata2.txt", "1.1");
    const std::string data = " --data " + (folder / "data").string();
    // The codes differ by cause: a level whose data will not do ends with 2, while 0 is refused as
    // a value of the option itself and ends with 1.
    const struct {
        const char* name;
        std::string arguments;
        int code;
        std::string message;
    } cases[] = {
        {"a level with an error", "play --level 1" + data, 2, "level 1 cannot start:\n"},
        {"a level without a ball count", "play --level 2" + data, 2, "level 2 has no ball count in "},
        {"a level that is not there", "play --level 7" + data, 2, "mapdata7.txt: missing level resource"},
        {"level 0", "play --level 0" + data, 1, "--level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty display variables leave no desktop to open a window on. If the level were checked
        // after the window, the output would carry the window message, which the last check of the
        // loop rules out.
        const Outcome outcome = RunBinary(c.arguments, "DISPLAY= WAYLAND_DISPLAY= ");
        EXPECT_EQ(outcome.code, c.code) << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("no window could be opened"), std::string::npos) << outcome.output;
    }
}

}  // namespace

namespace {

// Root may read and write anything, so what a player without permission meets is run as "nobody".
std::string AsPlayer() { return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""; }

// Hands a file, or a folder with all it holds, to the user that AsPlayer switches to; both must
// name the same id. Without root it does nothing, because the program then runs as the user who
// made the files. A failed ASSERT is recorded but returns only from this helper, not from the
// calling test.
void GiveToPlayer(const std::filesystem::path& path) {
    if (geteuid() != 0) return;
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            ASSERT_EQ(chown(entry.path().c_str(), 65534, 65534), 0);
        }
    }
}

TEST_F(CommandLineTest, ArgumentsThatCannotWorkEndWithAMessageAndANonZeroCode) {
    Write("run.script", "start\ndump\n");
    Write("unreadable.script", "start\n");
    // Without any permission bits the file is closed even to its owner, though not to root, which
    // is why the runs below go through AsPlayer.
    std::filesystem::permissions(folder / "unreadable.script", std::filesystem::perms::none);
    Write("a-file", "not a folder");
    std::filesystem::create_directories(folder / "database-is-a-folder" / "prefs.sqlite");
    const std::string script = " script " + (folder / "run.script").string();
    // Each name is short enough for the file system, but the three with their separators come to
    // 502 characters before the temporary folder is put in front. So it is the length of the whole
    // path that is refused, not that of one name.
    const std::string longProfile = (folder / std::string(200, 'p') / std::string(200, 'q') / std::string(100, 'r')).string();
    // The option cases use the script that works, so the option is the only thing that can fail.
    // The last check of the test shows the other side: the same script with a proper window size
    // ends with 0.
    const struct {
        const char* name;
        std::string arguments;
        std::string message;
    } cases[] = {
        {"script is a folder", "script " + folder.string(), "cannot read script " + folder.string() + ": it is a folder"},
        {"script is missing", "script " + (folder / "missing.script").string(), "missing.script: no such file"},
        {"script is unreadable", "script " + (folder / "unreadable.script").string(),
         "unreadable.script: Permission denied"},
        {"window size with trailing text", "--window 450x800junk" + script, "--window must be WxH"},
        {"window size with a sign", "--window +450x800" + script, "--window must be WxH"},
        {"window size without a height", "--window 450x" + script, "--window must be WxH"},
        {"window size too small", "--window 99x800" + script, "--window must be WxH"},
        {"profile is a file", "--profile " + (folder / "a-file").string() + script, "a-file is a file, not a folder"},
        {"profile under a file", "--profile " + (folder / "a-file" / "profile").string() + script,
         "a-file is a file, not a folder"},
        {"profile past SQLite's path limit", "--profile " + longProfile + script, "longer than SQLite's limit"},
        {"profile whose database is a folder", "--profile " + (folder / "database-is-a-folder").string() + script,
         "prefs.sqlite is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunBinary(c.arguments, AsPlayer());
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        // Nothing ran: no dump was printed.
        EXPECT_EQ(outcome.output.find("\"scene\""), std::string::npos) << outcome.output;
    }
    // The outermost folder of the long path is missing, so the length was refused before any part
    // of the path was created.
    EXPECT_FALSE(std::filesystem::exists(folder / std::string(200, 'p')));
    EXPECT_EQ(RunBinary("--window 450x800" + script).code, 0);
}

TEST_F(CommandLineTest, AScreenshotThatCannotBeWrittenFailsTheLine) {
    Write("a-file", "not a folder");
    // /dev/full can be opened but fails on writing, as a full disk does. The 300 letters in the
    // last case exceed the usual limit of 255 for one file name, while the folders above it can be
    // made.
    const struct {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"a full disk", "/dev/full", "cannot write /dev/full: No space left on device"},
        {"a folder that cannot be made", (folder / "a-file" / "shots" / "x.png").string(),
         "cannot create the folder " + (folder / "a-file" / "shots").string() + ": Not a directory"},
        // The folder can be made but the file cannot: the folder made for it goes again.
        {"a name too long for the file system", (folder / "new" / "shots" / (std::string(300, 'x') + ".png")).string(),
         "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("shot.script", "start\nscreenshot " + c.file + "\ndump\n");
        const Outcome outcome = RunBinary("script " + (folder / "shot.script").string());
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.output.find("shot.script:2: screenshot: "), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
    }
    // Clearing up after a failed write must not remove what was there before the run, here the
    // device itself.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    // Checking the outer of the two folders covers both: `new` can be gone only if `shots` within
    // it went too.
    EXPECT_FALSE(std::filesystem::exists(folder / "new"));
}

TEST_F(CommandLineTest, ASecondCopyOnAProfileInUseIsToldAtOnceAndAnotherProfileRunsBeside) {
    Write("run.script", "start 1\nprefs set marker 9\nwait 0.5\ndump\nquit\n");
    const std::string script = " script " + (folder / "run.script").string();
    const std::filesystem::path profile = folder / "profile";
    std::filesystem::create_directories(profile);
    // The child reports through this pipe once it has tried for the lock. Without that signal the
    // second copy could start before the profile is held, and the test would depend on timing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The first copy: a process holding the profile as a running game does, killed later.
    const pid_t first = fork();
    // The child must not return into the test framework, where it would run the rest of the test
    // and TearDown as well and delete the folder under its parent. Hence it leaves by _exit or is
    // killed while it waits.
    if (first == 0) {
        app::ProfileLock held(profile);
        const char byte = held.outcome() == app::ProfileLock::Outcome::Held ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char byte = 0;
    // This read blocks until the child has written. Anything but "y" means the lock was not
    // obtained, and the rest of the test would have no meaning.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    const Outcome second = RunBinary("--profile " + profile.string() + script);
    EXPECT_EQ(second.code, 1) << second.output;
    EXPECT_NE(second.output.find("brickvolley: This profile is open in another window"), std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("\"scene\""), std::string::npos) << "nothing ran: " << second.output;
    // The database is missing although the script sets a value, so the lock is tried before the
    // profile is opened.
    EXPECT_FALSE(std::filesystem::exists(profile / "prefs.sqlite")) << "nothing of the profile was written";
    EXPECT_EQ(RunBinary("--profile " + (folder / "other").string() + script).code, 0) << "another profile runs beside";

    // A kill lets the profile go: no stale marker keeps it closed.
    kill(first, SIGKILL);
    // kill only sends the signal. Waiting for the child makes sure it has ended, and its hold on
    // the profile with it, before the same profile is tried again; it also leaves no zombie
    // behind.
    waitpid(first, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    const Outcome after = RunBinary("--profile " + profile.string() + script);
    EXPECT_EQ(after.code, 0) << after.output;
    EXPECT_NE(after.output.find("\"marker\":9"), std::string::npos) << after.output;
}

TEST_F(CommandLineTest, AProfileThatCannotBeSavedIsPlayedInMemoryAndSaysSoOnStderr) {
    const std::filesystem::path profile = folder / "profile";
    // The player may not reach the source tree (a clone in a private folder): the run gets a copy of the levels.
    std::filesystem::copy(BRICKVOLLEY_SOURCE_DATA_DIR, folder / "levels", std::filesystem::copy_options::recursive);
    const std::string data = "--data " + (folder / "levels").string() + " ";
    Write("first.script", "start 1\nwait 0.5\nquit\n");
    // This run, as the test's own user and with the profile still writable, creates the database
    // and the progress that the read-only run must find.
    ASSERT_EQ(RunBinary(data + "--profile " + profile.string() + " script " + (folder / "first.script").string()).code,
              0);
    // The ownership changes before the mode below, because `owner_read` has to apply to the user
    // the game will run as.
    GiveToPlayer(folder);
    // With no option given, permissions replaces the whole mode, so writing is closed to everyone.
    std::filesystem::permissions(profile / "prefs.sqlite", std::filesystem::perms::owner_read);

    Write("second.script", "start 1\nprefs set marker 5\nwait 0.5\ndump\nquit\n");
    const Outcome outcome =
        RunBinary(data + "--profile " + profile.string() + " script " + (folder / "second.script").string(), AsPlayer());
    EXPECT_EQ(outcome.code, 3) << outcome.output;
    // Said once, at the start, and the run's end says what was lost.
    const std::string notice = "brickvolley: Progress cannot be saved: read-only\n";
    const auto first = outcome.output.find(notice);
    ASSERT_NE(first, std::string::npos) << outcome.output;
    // The search starts one character after the first match, so any second notice would be found.
    EXPECT_EQ(outcome.output.find(notice, first + 1), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("the progress of this run was not saved (read-only)"), std::string::npos);
    // The game itself went on, with the profile's progress read and the new value in memory.
    EXPECT_NE(outcome.output.find("\"marker\":5"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("\"notice\":{\"text\":\"Progress cannot be saved: read-only\""), std::string::npos);
    EXPECT_NE(outcome.output.find("\"saving\":false"), std::string::npos);
    EXPECT_NE(outcome.output.find("\"j\":1"), std::string::npos) << outcome.output;

    // `add` keeps the read permission set above. The same command on the same profile then ends
    // with 0, which shows that the file's mode alone caused the 3.
    std::filesystem::permissions(profile / "prefs.sqlite", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    const Outcome healthy =
        RunBinary(data + "--profile " + profile.string() + " script " + (folder / "second.script").string(), AsPlayer());
    EXPECT_EQ(healthy.code, 0) << healthy.output;
    EXPECT_EQ(healthy.output.find("Progress cannot be saved"), std::string::npos) << healthy.output;
}

}  // namespace

namespace {

// Each was read with a blocking open or without a limit: the start waited for ever on a FIFO, and read
// /dev/zero until memory ran out. Refused with a line, the run goes on.
TEST_F(CommandLineTest, APipeOrADeviceInPlaceOfAProfileFileIsRefusedAndTheStartGoesOn) {
    Write("run.script", "start 1\nwait 0.5\ndump\nquit\n");
    // The profile files are tried one at a time, since a start held up by one would hide what
    // happens with the next. `said` is the text the player must see for that file.
    const struct {
        const char* file;
        bool pipe;  // else a link to /dev/zero
        const char* said;
    } cases[] = {
        {"remote_settings.json", true, "remote_settings.json is a pipe, not a file"},
        {"leaderboard.json", true, "leaderboard.json is a pipe, not a file"},
        {"notifications.json", true, "notifications.json is a pipe, not a file"},
        // The key file is set aside as unusable, and the player is told.
        {"obscuring.key", true, "The diamond balance could not be read"},
        {"leaderboard.json", false, "leaderboard.json is a character device, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path profile = folder / "profile";
        std::filesystem::remove_all(profile);
        std::filesystem::create_directories(profile);
        if (c.pipe) {
            // Nothing ever writes to this FIFO, so opening it for reading in the usual way would
            // wait without end.
            ASSERT_EQ(mkfifo((profile / c.file).c_str(), 0600), 0);
        } else {
            // The expected message speaks of a character device, so the kind of the link's target
            // is what has to be judged, not the link.
            std::filesystem::create_symlink("/dev/zero", profile / c.file);
        }
        // The timeout only ends a run that hangs; 124 says it did.
        const Outcome outcome =
            RunBinary("--profile " + profile.string() + " script " + (folder / "run.script").string(), "timeout 60 ");
        EXPECT_NE(outcome.code, 124) << "the start hung";
        EXPECT_NE(outcome.output.find(c.said), std::string::npos) << outcome.output.substr(0, 2000);
        // One dump means the script ran on past the refused file; the message alone could also
        // come from a run that stopped there.
        EXPECT_EQ(Dumps(outcome.output).size(), 1u) << outcome.output.substr(0, 2000);
    }
}

// Root reads any folder, so the player who may not is "nobody"; a run as root could not fail here.
TEST_F(CommandLineTest, AProfileFolderThePlayerMayNotReadIsPlayedInMemoryWithoutAnUncaughtError) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the game as uid 65534 against a folder of mode 000";
    Write("run.script", "start 1\nwait 0.5\ndump\nquit\n");
    const std::filesystem::path profile = folder / "profile";
    std::filesystem::create_directories(profile);
    // The folder stays with root and has no permission bits, so the player can neither list it nor
    // open anything in it.
    std::filesystem::permissions(profile, std::filesystem::perms::none);
    GiveToPlayer(folder / "run.script");
    // The search permission lets the player reach a file in this folder by its path, such as the
    // script, without being able to list the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    // These point the XDG state and cache folders into the test's folder, away from the real
    // user's. `env` is needed because the text follows setpriv, which would take a bare assignment
    // for the name of the program to run.
    const std::string state = "env XDG_STATE_HOME=" + (folder / "state").string() +
                              " XDG_CACHE_HOME=" + (folder / "cache").string() + " ";
    const Outcome outcome = RunBinary("--profile " + profile.string() + " --data " + BRICKVOLLEY_SOURCE_DATA_DIR +
                                          " script " + (folder / "run.script").string(),
                                      AsPlayer() + state);
    // An exception that nobody catches is normally printed with its type when the program aborts,
    // so this name in the output would give it away.
    EXPECT_EQ(outcome.output.find("filesystem_error"), std::string::npos) << outcome.output.substr(0, 2000);
    EXPECT_EQ(outcome.code, 3) << "played, and said the progress was not saved";
    EXPECT_NE(outcome.output.find("Progress cannot be saved"), std::string::npos) << outcome.output.substr(0, 2000);
    EXPECT_EQ(Dumps(outcome.output).size(), 1u);
    std::filesystem::permissions(profile, std::filesystem::perms::owner_all);
}

TEST_F(CommandLineTest, PlayWithoutADisplayFailsAtOnceAndSaysWhatToDo) {
    // No X server, no Wayland, no driver forced: SDL's fallback would draw nowhere.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 ";
    const std::string profile = "--profile " + (folder / "profile").string();
    const std::string command = std::string(BRICKVOLLEY_BINARY) + " " + profile + " play";
    // Here popen is called directly instead of through RunBinary, so a pipe that did not open and
    // a command that did not exit normally are failures of their own, not a code of -1.
    FILE* pipe = popen((noDisplay + command + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;  // 124 would be the timeout: it ran on unseen
    EXPECT_NE(output.find("no window could be opened"), std::string::npos) << output;
    // The message must also offer the way that needs no window, running a script.
    EXPECT_NE(output.find("brickvolley script FILE"), std::string::npos) << output;
}

}  // namespace
