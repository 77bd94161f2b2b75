// `brickvolley replay FILE --verify` as a user runs it: a level played from a script with uneven waits is
// kept in the profile and checks out; a damaged or missing file is refused with a reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/replay_command.h"

namespace {

// Runs the built game as a child process and judges it by its exit code and by what it prints.
// Each test first has the game play level 1 and keep replay files in a temporary folder, then puts
// those files and spoilt copies of them to the check: the first test through the replay command,
// the second by calling app::CheckReportedLevel directly. The playing has to succeed first, since
// the later steps read the files it leaves.
struct Outcome {
    int code;
    std::string output;
};

// The arguments reach the shell as written, without quoting, so a path among them must hold no
// space. Error output is merged into the text, which lets the tests look for refusals there. The
// code is -1 when the pipe did not open or the command did not exit normally.
Outcome RunBinary(const std::string& arguments) {
    const std::string command = std::string(BRICKVOLLEY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    // The loop above has read to the end of the output by now, so the child is not cut off while
    // still writing.
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class ReplayCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id together keep tests and whole runs going on at the same time
        // out of each other's profiles.
        folder = std::filesystem::temp_directory_path() /
                 ("brickvolley-replay-cli-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(ReplayCommandTest, AScriptRunKeptInTheProfileVerifiesAndADamagedCopyIsRefused) {
    // The script aims once with the pointer and once with the slider, in line with the two turns
    // expected below.
    std::ofstream(folder / "play.script") << "start\nwait 0.37\nclick level:1\nframes 7\nwait 1.3\n"
                                             "press 0.5 3\ndrag 1.3 2.9\nframes 3\ndrag 1.6 2.8\nrelease\nwait 0.9\n"
                                             "key f\nwait 6.1\nslider down\nslider 0.3\nframes 2\nslider 0.28\n"
                                             "slider up\nwait 0.45\nclick GameControll.ButtonBallComeBack\nwait 4\n";
    const std::string profile = "--profile " + (folder / "profile").string();
    ASSERT_EQ(RunBinary(profile + " script " + (folder / "play.script").string()).code, 0);
    const std::filesystem::path last = folder / "profile" / "replays" / "1-last.bvreplay";
    ASSERT_TRUE(std::filesystem::exists(last));
    EXPECT_TRUE(std::filesystem::exists(folder / "profile" / "replays" / "1-best.bvreplay"));
    EXPECT_LT(std::filesystem::file_size(last), 8u * 1024u) << "a few KB";

    const Outcome verified = RunBinary("replay " + last.string() + " --verify");
    EXPECT_EQ(verified.code, 0) << verified.output;
    // With exceptions turned off, text that is not JSON gives a discarded value, so the next check
    // fails and shows the output.
    const nlohmann::json line = nlohmann::json::parse(verified.output, nullptr, false);
    ASSERT_TRUE(line.is_object()) << verified.output;
    EXPECT_EQ(line["level"], 1);
    EXPECT_EQ(line["matches"], true);
    EXPECT_EQ(line["won"], false) << "the script left the level";
    EXPECT_GT(line["score"].get<int>(), 0);
    EXPECT_EQ(line["turns"], 2);

    // The dump lists the replays kept for the level in play.
    std::ofstream(folder / "look.script") << "start\nclick level:1\nwait 0.5\ndump\n";
    const Outcome looked = RunBinary(profile + " script " + (folder / "look.script").string());
    // Only the first line is parsed, as the dump is one line and other output may follow it.
    const nlohmann::json dump = nlohmann::json::parse(looked.output.substr(0, looked.output.find('\n')), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << looked.output;
    ASSERT_EQ(dump["replays"]["files"].size(), 2u) << dump["replays"];
    for (const auto& kept : dump["replays"]["files"]) EXPECT_EQ(kept["score"], line["score"]) << kept;

    std::ifstream file(last, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::ofstream(folder / "cut.bvreplay", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    for (const auto& [name, expected] : {std::pair{"cut.bvreplay", "not a replay"}, std::pair{"none.bvreplay", "no such file"},
                                         std::pair{"profile", "not a regular file"}}) {
        SCOPED_TRACE(name);
        const Outcome refused = RunBinary("replay " + (folder / name).string() + " --verify");
        EXPECT_EQ(refused.code, 1);
        EXPECT_NE(refused.output.find(expected), std::string::npos) << refused.output;
    }
}

TEST_F(ReplayCommandTest, TheLeaderboardCheckTakesOnlyAWinOfTheLevelBeforeThatPlaysBackAsRecorded) {
    const Outcome played = RunBinary("autoplay --level 1 --replays " + (folder / "replays").string());
    ASSERT_EQ(played.code, 0) << played.output;
    std::ifstream file(folder / "replays" / "1-best.bvreplay", std::ios::binary);
    const std::string won((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(won.empty());
    std::string edited = won;
    // The place is counted from the end of the file, so a change to what follows the score has to
    // move it. The edited copy must still read as a replay, or it would be refused for another
    // reason than the one expected.
    edited[won.size() - 52] = static_cast<char>(edited[won.size() - 52] + 1);  // the recorded score

    const std::filesystem::path data = BRICKVOLLEY_SOURCE_DATA_DIR;
    struct Case {
        std::int64_t level;
        std::string proof;
        const char* refusal;  // nullptr: taken
    };
    // A win of level 1 vouches for level 2 and no further, while level 1 needs no proof.
    for (const Case& report : {Case{2, won, nullptr}, Case{1, "", nullptr}, Case{2, "", "no replay"},
                               Case{3, won, "does not reach level 3"}, Case{2, edited, "does not play back as recorded"},
                               Case{2, won.substr(0, 100), "not a replay"}}) {
        SCOPED_TRACE(report.level);
        const std::optional<std::string> refused = app::CheckReportedLevel(report.level, report.proof, data, BRICKVOLLEY_BINARY);
        if (report.refusal == nullptr) {
            // The message is built only when the check fails, so an empty result is not
            // dereferenced here.
            EXPECT_FALSE(refused) << *refused;
        } else {
            ASSERT_TRUE(refused);
            EXPECT_NE(refused->find(report.refusal), std::string::npos) << *refused;
        }
    }
}

}  // namespace
