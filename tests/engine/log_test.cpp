// The debug log takes every line as text: braces in a line (a web address, a
// JSON answer from outside) are printed as they are, and control characters
// are escaped, so one entry is one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

TEST(DebugLog, ALineWithBracesIsPrintedAsItIs) {
    const std::string line = R"(remote settings: the answer {"ball_bonus": {}} is not JSON; ${IFS} {0})";
    engine::log::SetQuiet(false);
    ::testing::internal::CaptureStderr();
    engine::log::Info(line);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    engine::log::SetQuiet(true);
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
    EXPECT_EQ(engine::log::Lines().back(), line);
}

}  // namespace

namespace {

// An address from a feed holding a line break would otherwise write a line of its own choosing.
TEST(DebugLog, ControlCharactersOfOutsideTextAreEscapedSoOneEntryIsOneLine) {
    const auto file = std::filesystem::temp_directory_path() / ("brickvolley-log-" + std::to_string(getpid())) / "run.log";
    std::filesystem::remove_all(file.parent_path());
    engine::log::OpenFile(file);
    engine::log::Warn("more app: picture http://x/a.png\n[error] forged line\r\x1b[2J\tend");
    const std::string logged = R"(more app: picture http://x/a.png\n[error] forged line\r\x1b[2J\tend)";
    EXPECT_EQ(engine::log::Lines().back(), logged);
    engine::log::Flush();
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("[warning] " + logged)) << lines[0];
    std::filesystem::remove_all(file.parent_path());
}

}  // namespace
