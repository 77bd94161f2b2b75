// The executable as a user runs it: exit codes and messages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
    int code;
    std::string output;
};

Outcome RunBinary(const std::string& arguments) {
    const std::string command = std::string(BRICKVOLLEY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("brickvolley-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "data");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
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

TEST_F(CommandLineTest, AScriptPrintsOneJsonLinePerDump) {
    Write("run.script", "start\ndump\nwait 0.5\ndump\n");
    const Outcome outcome = RunBinary("script " + (folder / "run.script").string());
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 2);
    EXPECT_NE(outcome.output.find("\"levelPlaying\":1"), std::string::npos);
}

TEST_F(CommandLineTest, BrokenLevelDataEndsTheRunWithItsNameAndANonZeroCode) {
    Write("data/ball_starting.txt", "3\n");
    Write("data/mapdata1.txt", "1,1,1");
    Write("run.script", "start\ndump\n");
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
    Write("first.script", "start\nwait 0.5\nquit\n");
    const std::string profile = "--profile " + (folder / "profile").string();
    EXPECT_EQ(RunBinary(profile + " script " + (folder / "first.script").string()).code, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "profile" / "prefs.sqlite"));
    Write("second.script", "dump\n");
    const Outcome second = RunBinary(profile + " script " + (folder / "second.script").string());
    EXPECT_NE(second.output.find("\"j\":1"), std::string::npos) << second.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "profile" / "analytics.jsonl"));
}

}  // namespace

namespace {

TEST_F(CommandLineTest, TheLevelCheckPassesTheStarterLevelsAndNamesBrokenOnes) {
    const Outcome starters = RunBinary("levels check " + std::string(BRICKVOLLEY_SOURCE_DATA_DIR));
    EXPECT_EQ(starters.code, 0) << starters.output;
    EXPECT_NE(starters.output.find(" levels, 0 errors, 0 warnings"), std::string::npos) << starters.output;

    Write("data/ball_starting.txt", "3\n4\n");
    Write("data/mapdata1.txt", "1,0,99.5,0,0");
    const Outcome broken = RunBinary("levels check " + (folder / "data").string());
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.output.find("code 99"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("mapdata2.txt"), std::string::npos) << broken.output;
}

}  // namespace
