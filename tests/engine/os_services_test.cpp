// The main loop's queue, the local clock, the plugin bridge and toasts.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/frame_loop.h"
#include "engine/os/activity.h"
#include "engine/os/local_clock.h"
#include "engine/os/plugin_bridge.h"
#include "engine/os/shared_library.h"
#include "engine/os/toast.h"
#include "engine/ui/notice_overlay.h"

namespace engine {
namespace {

using namespace std::chrono;

class OsServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::ResetAll();
        log::SetQuiet(true);
        // The bridge test expects exactly two log lines, so whatever was logged before it has to
        // be gone.
        log::Clear();
    }
    void TearDown() override {
        FrameLoop::ResetAll();
        // One test registers a callback that holds a reference to a vector on its own stack. The
        // registration must not outlive the test, or a later call would write to a dead object.
        PluginBridge::Reset();
    }
    static void Frame() { FrameLoop::RunFrame(1.0f / 60.0f); }
};

TEST_F(OsServicesTest, WorkPostedFromAnotherThreadRunsOnTheNextFrameInOrder) {
    std::vector<int> ran;
    std::thread worker([&ran] {
        // The index is captured by value because the lambda runs after the loop has ended, on the
        // main thread. Only the main loop touches the vector, so it needs no lock.
        for (int index = 0; index < 3; ++index) MainThread::Post([&ran, index] { ran.push_back(index); });
    });
    // Joining first puts all three posts in the queue before the main thread looks, which makes
    // the order 0, 1, 2 certain.
    worker.join();
    EXPECT_TRUE(ran.empty());  // nothing runs off the main loop
    // Work posted while the queue runs waits for the next frame, so a re-posting step cannot spin a frame forever.
    MainThread::Post([&ran] { MainThread::Post([&ran] { ran.push_back(9); }); });
    // This frame runs the three worker items and then the outer lambda, which only queues the push
    // of 9. That push runs in the second frame.
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 9}));
    EXPECT_EQ(MainThread::PendingCount(), 0u);
}

TEST_F(OsServicesTest, TheActivityRunsItsUiWorkThroughTheQueue) {
    bool ran = false;
    Activity::Current().RunOnUiThread([&ran] { ran = true; });
    EXPECT_FALSE(ran);
    Frame();
    EXPECT_TRUE(ran);
}

TEST_F(OsServicesTest, TheFixedClockMovesOnWithTheRunAndParsesItsOwnFormat) {
    const auto moment = LocalClock::ParseLocal("2026-12-23 09:30:15");
    ASSERT_TRUE(moment);
    // The second argument is how far local time runs ahead of UTC: 09:30:15 less one hour gives
    // the 08:30:15 UTC expected below.
    LocalClock::UseFixedClock(*moment, hours{1});
    EXPECT_EQ(LocalClock::Format(LocalClock::Now()), "2026-12-23 09:30:15");
    EXPECT_EQ(LocalClock::FormatUtc(LocalClock::SystemNow()), "2026-12-23 08:30:15 UTC");
    for (int frame = 0; frame < 130; ++frame) Frame();  // 2.17 s
    EXPECT_EQ(LocalClock::Format(LocalClock::Now()), "2026-12-23 09:30:17");
    // Among them are a day February lacks, an hour past 23, a month with one digit, and a word.
    for (const char* bad : {"2026-02-30 10:00:00", "2026-12-23 24:00:00", "2026-1-23 10:00:00", "tomorrow", ""}) {
        EXPECT_FALSE(LocalClock::ParseLocal(bad)) << bad;
    }
    EXPECT_TRUE(LocalClock::ParseLocal("2028-02-29T23:59:59"));
}

TEST_F(OsServicesTest, TheSystemClockGivesTheLocalTimeOfTheZone) {
    LocalClock::UseSystemClock();
    EXPECT_FALSE(LocalClock::fixed());
    const auto local = LocalClock::Now();
    const auto system = LocalClock::SystemNow();
    // Zones are at most 14 hours from UTC.
    EXPECT_LE(std::chrono::abs(local.time_since_epoch() - system.time_since_epoch()), hours{14});
    LocalClock::Reset();
    EXPECT_TRUE(LocalClock::fixed());
    EXPECT_EQ(LocalClock::Format(LocalClock::Now()), "2026-01-05 12:00:00");
}

TEST_F(OsServicesTest, BridgeCallsReachTheRegisteredMethodAndUnknownOnesAreLogged) {
    std::vector<BridgeValue> received;
    PluginBridge::Register("test.Plugin", "hello", [&received](std::span<const BridgeValue> arguments) {
        // The span only views the caller's arguments, which are gone once the call returns, so
        // they are copied for the check after the block.
        received.assign(arguments.begin(), arguments.end());
    });
    {
        // The handle counts as open while the object lives; the inner block ends its life, and the
        // count drops back to 0.
        PluginClass plugin("test.Plugin");
        EXPECT_EQ(PluginBridge::OpenHandles(), 1);
        EXPECT_TRUE(plugin.CallStatic("hello", {std::string("a"), std::int32_t{1}, std::int64_t{2}}));
        EXPECT_FALSE(plugin.CallStatic("goodbye"));
    }
    EXPECT_EQ(PluginBridge::OpenHandles(), 0);
    EXPECT_EQ(PluginBridge::Describe(received), "(\"a\", 1, 2L)");
    EXPECT_FALSE(PluginClass("test.Missing").CallStatic("hello"));
    const auto& lines = log::Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "bridge: class test.Plugin has no static method goodbye");
    EXPECT_EQ(lines[1], "bridge: no class test.Missing (called hello)");
}

TEST_F(OsServicesTest, ToastsAreKeptInTheOrderShown) {
    const auto& context = Activity::Current().GetApplicationContext();
    Toast::MakeText(context, "one", Toast::LENGTH_SHORT).Show();
    Toast::MakeText(context, "two", Toast::LENGTH_LONG).Show();
    ASSERT_EQ(Toast::Shown().size(), 2u);
    EXPECT_EQ(Toast::Shown()[0].text(), "one");
    // No frame has run since the two calls, so neither notice has left the waiting line yet.
    EXPECT_EQ(NoticeOverlay::WaitingCount(), 2u);  // drawn one after the other
    EXPECT_EQ(Toast::Shown()[1].duration(), Toast::LENGTH_LONG);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Libraries opened on first use: the mixer, the picture loader and the web client stand on this.
TEST(SharedLibraryTest, OpensALibraryAndSaysWhyWhenALibraryOrOneOfItsFunctionsIsMissing) {
    SharedLibrary libc("libc.so.6");
    std::size_t (*length)(const char*) = nullptr;
    libc.Bind(length, "strlen");
    ASSERT_TRUE(libc.loaded()) << libc.error();
    EXPECT_EQ(length("volley"), 6u);

    SharedLibrary missing("libbrickvolley-none.so.9");
    missing.Bind(length, "strlen");
    EXPECT_FALSE(missing.loaded());
    // The pointer still held strlen from the first library. A failed bind has to clear it, so
    // nobody can call through a stale address.
    EXPECT_EQ(length, nullptr);
    EXPECT_NE(missing.error().find("cannot load libbrickvolley-none.so.9"), std::string::npos) << missing.error();

    SharedLibrary partial("libc.so.6");
    int (*absent)() = nullptr;
    partial.Bind(length, "strlen");
    partial.Bind(absent, "brickvolley_no_such_function");
    // A good bind after the failed one does not make the library usable again, and the error still
    // names the function that was absent.
    partial.Bind(length, "strlen");
    EXPECT_FALSE(partial.loaded()) << "one missing function leaves the library unusable";
    EXPECT_EQ(partial.error(), "libc.so.6 has no brickvolley_no_such_function");
}

}  // namespace
}  // namespace engine
