// Runs of the real executable against one profile: what each launch leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Every launch is a separate process, so what one launch passes to the next has to go through the
// files in this test's folder.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("brickvolley-launch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder / "profile");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs a script with the profile folder; the exit code.
    int Launch(const std::string& script, std::string* output = nullptr) const {
        // Overwritten for each launch, and closed by the end of the statement, before the
        // executable reads it.
        std::ofstream(folder / "run.script") << script;
        // The cache is moved into the test's folder too, so a launch does not depend on the user's
        // own cache.
        const std::string command = "XDG_CACHE_HOME=" + (folder / "cache").string() + " " + BRICKVOLLEY_BINARY +
                                    " --profile " + (folder / "profile").string() + " script " +
                                    (folder / "run.script").string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string text;
        std::array<char, 4096> buffer{};
        while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) text += buffer.data();
        if (output != nullptr) *output = text;
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        // The wait status is decoded to the plain exit code. A pipe that did not open, or a
        // process ended by a signal, gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Read it after Launch has returned, when the process has finished writing. A missing file
    // reads as empty text, on which the parser throws.
    nlohmann::json Kept(const char* name) const {
        std::ifstream in(folder / "profile" / name);
        std::ostringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str());
    }
    fs::path folder;
};

TEST_F(LaunchTest, TheRemindersOfTwoLaunchesLeaveOnlyTheSecondsSchedule) {
    ASSERT_EQ(Launch("clock 2026-01-05 12:00:00\nstart\nquit\n"), 0);
    const nlohmann::json first = Kept("notifications.json")["reminders"];
    ASSERT_EQ(first.size(), 11u);  // the daily reminder seven times, the weekly one four times
    EXPECT_EQ(first[0]["id"], 1);
    EXPECT_EQ(first[0]["fireAt"], "2026-01-06 19:00:00 UTC");

    std::string output;
    ASSERT_EQ(Launch("clock 2026-01-08 20:00:00\nstart\ndump\nquit\n", &output), 0);
    const nlohmann::json second = Kept("notifications.json")["reminders"];
    ASSERT_EQ(second.size(), 11u);
    for (const auto& reminder : second) {
        // Times written year first compare as text in time order. "2026-01-09 19:00:00 UTC" is
        // longer than "2026-01-09" and so greater, while a leftover "2026-01-06 19:00:00 UTC"
        // would fail.
        EXPECT_GT(reminder["fireAt"].get<std::string>(), "2026-01-09") << reminder.dump();
    }
    EXPECT_EQ(second[0]["fireAt"], "2026-01-09 19:00:00 UTC");
    // The second launch cancelled everything first, then scheduled again; the first launch's calls are not in it.
    const nlohmann::json calls = nlohmann::json::parse(output)["notifications"]["calls"];
    EXPECT_EQ(calls[1]["method"], "cancelAllNotify");
    // One call comes before the cancel, at index 1, and eleven after it, as many as the reminders
    // kept: 1 + 1 + 11 = 13.
    EXPECT_EQ(calls.size(), 13u);
}

}  // namespace
