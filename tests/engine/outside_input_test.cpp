// The gate outside input passes: a regular file within its size limit, never a
// pipe, a device or a folder (refused at once, without a read that could
// block or never end), and JSON within its depth limit however deep the text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/outside_input.h"

namespace {

namespace fs = std::filesystem;
using engine::OutsideInput;
using Outcome = engine::OutsideInput::Outcome;

class OutsideInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brickvolley-gate-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "a-folder");
        std::ofstream(folder / "small.json") << R"({"a": 1})";
        std::ofstream(folder / "large.txt") << std::string(2000, 'x');
        ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", folder / "zeros");
        fs::create_symlink(folder / "small.json", folder / "link");
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(OutsideInputTest, OnlyARegularFileWithinItsLimitIsRead) {
    const struct {
        const char* name;
        fs::path file;
        bool followLinks;
        Outcome outcome;
        const char* said;  // part of the error
    } cases[] = {
        {"a small file", folder / "small.json", true, Outcome::Read, ""},
        {"no file", folder / "none", true, Outcome::Missing, ""},
        {"too large", folder / "large.txt", true, Outcome::Refused, "larger than 1000 bytes"},
        // Opened for a blocking read, a FIFO without a writer would hold the start for ever.
        {"a FIFO", folder / "pipe", true, Outcome::Refused, "is a pipe, not a file"},
        // Read without a limit, this never ends.
        {"a link to /dev/zero", folder / "zeros", true, Outcome::Refused, "is a character device, not a file"},
        {"a folder", folder / "a-folder", true, Outcome::Refused, "is a folder, not a file"},
        {"a link where links are refused", folder / "link", false, Outcome::Refused, "is a symbolic link"},
        {"a link where links are followed", folder / "link", true, Outcome::Read, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OutsideInput::File read = OutsideInput::ReadFile(c.file, {1000, c.followLinks});
        EXPECT_EQ(read.outcome, c.outcome) << read.error;
        EXPECT_NE(read.error.find(c.said), std::string::npos) << read.error;
        if (c.outcome == Outcome::Read) {
            EXPECT_EQ(read.text, R"({"a": 1})");
        }
    }
}

TEST(OutsideJson, NestingPastTheLimitIsRefusedHoweverDeep) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto nestedObjects = [](int depth) {
        std::string text;
        for (int level = 0; level < depth; ++level) text += "{\"a\":";
        return text + "1" + std::string(depth, '}');
    };
    const struct {
        const char* name;
        std::string text;
        bool parsed;
        const char* said;
    } cases[] = {
        {"a scalar", "7", true, ""},
        {"at the limit", nested(16), true, ""},
        {"one level more", nested(17), false, "nested more than 16 levels deep"},
        {"objects at the limit", nestedObjects(16), true, ""},
        {"objects one level more", nestedObjects(17), false, "nested more than 16 levels deep"},
        // Taken whole, this is a stack overflow in the first recursive copy or dump.
        {"120,000 deep", nested(120000), false, "nested more than 16 levels deep"},
        {"not JSON", "{\"a\":", false, "not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto document = OutsideInput::ParseJson(c.text, 16, error);
        EXPECT_EQ(document.has_value(), c.parsed) << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
}

}  // namespace
