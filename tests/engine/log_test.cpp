// The debug log takes every line as text: braces in a line (a web address, a
// JSON answer from outside) are printed as they are.
#include <gtest/gtest.h>

#include <string>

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
