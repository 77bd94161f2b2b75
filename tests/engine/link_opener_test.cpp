// Opening links: only http(s), handed to xdg-open as one argument with no
// shell in between, recorded instead of opened headless.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/os/link_opener.h"
#include "test_components.h"

namespace {

using engine::LinkOpener;

// Record-only is set on both sides of a test, so only a test that turns it off itself hands a link
// to a real process.
class Links : public testing_support::FreshEngine {
protected:
    void SetUp() override {
        FreshEngine::SetUp();
        engine::log::SetQuiet(true);
        LinkOpener::SetRecordOnly(true);
    }
    void TearDown() override {
        // The last test turns record-only off and may leave early through a failed ASSERT.
        // TearDown still runs then, so the switch comes back here.
        LinkOpener::SetRecordOnly(true);
        FreshEngine::TearDown();
    }
};

TEST_F(Links, AnythingButAnHttpAddressIsRefusedAndLogged) {
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "--help", "mailto:someone@example.org",
                             "https://example.org/a b", "http://"}) {
        // The log is emptied for each link, so the count of one below belongs to this link alone.
        engine::log::Clear();
        EXPECT_FALSE(LinkOpener::Open(link)) << link;
        ASSERT_EQ(engine::log::Lines().size(), 1u);
        EXPECT_NE(engine::log::Lines()[0].find("link refused"), std::string::npos);
    }
    EXPECT_TRUE(LinkOpener::Opened().empty());
}

TEST_F(Links, HeadlessALinkIsRecordedNotOpened) {
    EXPECT_TRUE(LinkOpener::Open("https://example.org/store?id=1"));
    ASSERT_EQ(LinkOpener::Opened().size(), 1u);
    EXPECT_EQ(LinkOpener::Opened()[0], "https://example.org/store?id=1");
}

TEST_F(Links, TheAddressReachesXdgOpenAsItsOneArgumentWithoutAShell) {
    // A stand-in xdg-open on PATH writes down the arguments it was given.
    const auto folder = std::filesystem::temp_directory_path() / ("brickvolley-xdg-" + std::to_string(getpid()));
    // The process id keeps parallel runs apart; a folder left under the same id would hold an old
    // record and end the wait too early.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto record = folder / "arguments";
    const auto marker = folder / "shell-ran";
    {
        std::ofstream script(folder / "xdg-open");
        // The script writes the argument count and the first argument to a .tmp file and then
        // renames it, so the waiting loop never reads a half-written record.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '" << record.string()
               << ".tmp' '" << record.string() << "'\n";
    }
    chmod((folder / "xdg-open").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // The folder goes first to be found before an installed xdg-open; the old PATH stays behind it
    // because the script needs mv.
    setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);

    // A shell would run the commands in here.
    const std::string link = "https://example.org/?q=$(touch${IFS}" + marker.string() + ")&r=`id`;id|id";
    LinkOpener::SetRecordOnly(false);
    const bool opened = LinkOpener::Open(link);
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(opened);
    // The record may appear after Open has returned, so it is polled for up to ten seconds. On a
    // timeout both strings stay empty and the count check fails.
    const auto start = std::chrono::steady_clock::now();
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record);
    std::string count;
    std::string argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, link);
    EXPECT_FALSE(std::filesystem::exists(marker));
    std::filesystem::remove_all(folder);
}

}  // namespace
