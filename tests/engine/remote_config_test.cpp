// The remote configuration service: answers from a file or a local HTTP
// server, the cache between runs, failures that keep the values in force,
// declared types, and the refetch every few minutes of real time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../support/http_test_server.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/os/remote_config.h"
#include "test_components.h"

namespace {

using engine::RemoteConfig;
using testing_support::HttpTestServer;
using testing_support::RunFrames;

// Gives each test a folder of its own and a quiet, empty log, while the HTTP server is shared by
// the whole suite. Nothing a test writes or logs is seen by the next one, so tests can demand
// exact counts of log lines.
class RemoteSettings : public testing_support::FreshEngine {
protected:
    void SetUp() override {
        FreshEngine::SetUp();
        engine::log::SetQuiet(true);
        engine::log::Clear();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // In a parameterised test the name holds a slash, as in AFailedFetch.../malformed, so the
        // path gains a second level. create_directories makes both levels; create_directory would
        // fail on the missing parent.
        folder_ = std::filesystem::temp_directory_path() / ("brickvolley-remote-" + std::string(info->name()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The engine is taken down first, while the folder with its cache file still exists.
        FreshEngine::TearDown();
        std::filesystem::remove_all(folder_);
    }
    // RemoteFailures inherits this pair and runs it for its own suite. The suites run one after
    // the other, so the shared pointer is reset before it is filled again.
    static void SetUpTestSuite() { server = std::make_unique<HttpTestServer>("remote"); }
    static void TearDownTestSuite() { server.reset(); }

    std::filesystem::path File(const std::string& name) const { return folder_ / name; }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next line runs. A file already there is replaced.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }
    // A missing file gives an empty string, which then fails the comparison in the test instead of
    // throwing here.
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declares a type for four keys. A test that serves a key outside this list, such as "other",
    // shows that undeclared keys are taken with whatever value they have.
    RemoteConfig::Settings Settings(const std::string& source) const {
        RemoteConfig::Settings settings;
        settings.source = source;
        settings.cacheFile = File("cache.json");
        settings.expected = {{"ball_bonus", RemoteConfig::Type::Int},
                             {"display_banner_ads", RemoteConfig::Type::Bool},
                             {"delay_interstital_time", RemoteConfig::Type::Float},
                             {"admob_banner_id", RemoteConfig::Type::String}};
        return settings;
    }

    // Frames until no fetch is under way; the worker's answer comes on real time.
    static void FramesUntilAnswered(double limitSeconds = 10.0) {
        // The limit is measured on the steady clock, because the frames run as fast as they can
        // and their own time says nothing about how long the worker has taken. After the limit the
        // loop just ends, and the expectations of the test report the failure.
        const auto start = std::chrono::steady_clock::now();
        do {
            engine::FrameLoop::RunFrame(testing_support::kFrame);
            // Sleeps at most 10 ms and wakes early when something is posted, so the loop does not
            // spin while the worker is busy. The next frame then takes the answer in.
            if (RemoteConfig::fetching()) engine::MainThread::WaitForPost(std::chrono::milliseconds(10));
        } while (RemoteConfig::fetching() &&
                 std::chrono::steady_clock::now() - start < std::chrono::duration<double>(limitSeconds));
    }

    // Counts lines, not occurrences: a line that holds the text twice still counts once.
    static int LogLinesWith(const std::string& part) {
        int count = 0;
        for (const std::string& line : engine::log::Lines()) count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    // The first call subscribes and later calls only read the counter. A test therefore calls it
    // once before the frames it is interested in, as an update sent before that is not counted.
    int Updates() {
        if (!listening_) {
            RemoteConfig::updated().Add([this] { ++updates_; });
            listening_ = true;
        }
        return updates_;
    }

    static inline std::unique_ptr<HttpTestServer> server;

private:
    std::filesystem::path folder_;
    int updates_ = 0;
    bool listening_ = false;
};

TEST_F(RemoteSettings, AFileAnswerArrivesAtTheNextFrameIsAnnouncedOnceAndCached) {
    // The array under "other" has no declared type, and it must not stop the two declared keys
    // from being taken.
    Write("remote.json", R"({"ball_bonus": 3, "display_banner_ads": false, "other": [1, 2]})");
    RemoteConfig::Start(Settings(File("remote.json").string()));
    Updates();
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 0) << "nothing arrives in the middle of a frame";
    RunFrames(1);
    EXPECT_EQ(Updates(), 1);
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 3);
    EXPECT_FALSE(RemoteConfig::GetBool("display_banner_ads", true));
    EXPECT_EQ(RemoteConfig::GetInt("missing", 7), 7);
    EXPECT_TRUE(RemoteConfig::HasKey("other")) << "keys the game does not know are kept, and ignored";
    EXPECT_EQ(nlohmann::json::parse(Read("cache.json"))["ball_bonus"], 3);
}

TEST_F(RemoteSettings, CachedValuesApplyAtStartBeforeAnyFetch) {
    Write("cache.json", R"({"ball_bonus": 4, "admob_banner_id": "cached"})");
    // This address never answers, and no frame runs before the checks, so the values below can
    // only have come from the cache file during Start.
    RemoteConfig::Start(Settings(server->Url("/hang")));
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 4);
    EXPECT_EQ(RemoteConfig::GetString("admob_banner_id", ""), "cached");
    EXPECT_TRUE(RemoteConfig::fetching());
}

// One way for a fetch to fail. The name also becomes the end of the test's name, so it may hold
// only letters, digits and underscores.
struct FailureCase {
    const char* name;
    const char* answer;  // served as the file; null: no file at all
    const char* logged;
};

// GoogleTest finds this by overload and prints the name in its messages; without it a failing case
// would be shown as the raw bytes of the struct.
void PrintTo(const FailureCase& entry, std::ostream* out) { *out << entry.name; }

class RemoteFailures : public RemoteSettings, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RemoteFailures, AFailedFetchKeepsTheValuesAndTheCacheAndWritesOneLine) {
    const FailureCase& entry = GetParam();
    const std::string cached = R"({"ball_bonus": 4})";
    Write("cache.json", cached);
    if (entry.answer != nullptr) Write("remote.json", entry.answer);
    RemoteConfig::Start(Settings(File("remote.json").string()));
    Updates();
    // One frame is enough for a file's answer to arrive. The second shows that the failure is not
    // logged or counted again on the frame after it.
    RunFrames(2);
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 4);
    EXPECT_EQ(Updates(), 0);
    // Compares the text itself, so even a rewrite of the same values in another layout would be
    // noticed.
    EXPECT_EQ(Read("cache.json"), cached);
    EXPECT_EQ(LogLinesWith("the cached values stay"), 1);
    EXPECT_EQ(LogLinesWith(entry.logged), 1);
    EXPECT_EQ(RemoteConfig::failures(), 1);
}

// The malformed answer carries the value 9 before it breaks off, so a reader that kept what it had
// parsed so far would show 9 where the test expects 4.
INSTANTIATE_TEST_SUITE_P(Answers, RemoteFailures,
                         ::testing::Values(FailureCase{"malformed", R"({"ball_bonus": 9,)", "not JSON"},
                                           FailureCase{"not_an_object", "[1, 2, 3]", "not a JSON object"},
                                           FailureCase{"missing_file", nullptr, "cannot read"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Taken whole, the first is a stack overflow in the first copy of the values, at every start while it is
// served or cached; the second writes a cache of 800 MB when it is indented.
TEST_F(RemoteSettings, HostileAnswersFromAServerKeepTheValuesAndTheCacheSmall) {
    // Builds the openings and then the closings: "[" and "]" with a depth of 2 give "[[]]".
    const auto nested = [](const std::string& open, const std::string& close, int depth) {
        std::string text;
        for (int level = 0; level < depth; ++level) text += open;
        for (int level = 0; level < depth; ++level) text += close;
        return text;
    };
    // Each text is valid JSON, so a refusal can only be about depth. The object case needs a value
    // in the middle: its opening is five characters long, so position 20000 * 5 lies just after
    // the last opening, where the 1 makes the innermost object {"a":1}. The last case has 12
    // arrays inside one object, 13 levels, which stays under the limit of 16.
    const struct {
        const char* name;
        std::string answer;
        bool taken;
    } cases[] = {
        {"120,000 deep under an unknown key", R"({"ball_bonus": 9, "unknown": )" + nested("[", "]", 120000) + "}", false},
        {"20,000 objects deep", R"({"ball_bonus": 9, "x": )" + nested(R"({"a":)", "}", 20000).insert(20000 * 5, "1") + "}",
         false},
        {"a little nesting under an unknown key", R"({"ball_bonus": 9, "other": )" + nested("[", "]", 12) + "}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over with a cached 4 and an empty log. Without this the 9 of one case
        // or the log line of another would leak into the next.
        RemoteConfig::Reset();
        engine::log::Clear();
        const std::string cached = R"({"ball_bonus": 4})";
        Write("cache.json", cached);
        server->Serve("hostile.json", c.answer);
        RemoteConfig::Start(Settings(server->Url("/file/hostile.json")));
        FramesUntilAnswered();
        EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), c.taken ? 9 : 4);
        if (c.taken) {
            // Written compactly: the cache is no larger than the answer.
            EXPECT_LE(Read("cache.json").size(), c.answer.size() + 1);
            EXPECT_EQ(nlohmann::json::parse(Read("cache.json"))["ball_bonus"], 9);
        } else {
            EXPECT_EQ(Read("cache.json"), cached);
            EXPECT_EQ(LogLinesWith("the answer is nested more than 16 levels deep; the cached values stay"), 1);
        }
    }
}

TEST_F(RemoteSettings, ACacheTooDeepOrNotAFileIsLeftAsideAtOnce) {
    // The brackets balance and sit inside an object, so the depth is the only thing wrong with
    // this cache.
    std::string deep(120000, '[');
    deep += std::string(120000, ']');
    Write("cache.json", R"({"x": )" + deep + "}");
    RemoteConfig::Start(Settings(""));
    // No frame has run yet, so the cache was already read and turned down within Start.
    EXPECT_TRUE(RemoteConfig::Values().empty());
    EXPECT_EQ(LogLinesWith("is unreadable (nested more than 16 levels deep)"), 1);

    // A FIFO would hold a blocking read, and with it the start, until something writes to it.
    RemoteConfig::Reset();
    // mkfifo fails when the name is taken, so the deep cache file has to go first.
    std::filesystem::remove(File("cache.json"));
    ASSERT_EQ(mkfifo(File("cache.json").c_str(), 0600), 0);
    // Nothing ever writes to the pipe, so coming back from this call is itself part of the test.
    RemoteConfig::Start(Settings(""));
    EXPECT_EQ(LogLinesWith("cache.json is a pipe, not a file"), 1);
}

TEST_F(RemoteSettings, AKeyOfTheWrongTypeKeepsItsCachedValueTheOthersUpdate) {
    Write("cache.json", R"({"ball_bonus": 4, "display_banner_ads": true})");
    // The number 1 is not accepted for a Bool, nor a string for an Int. The two good keys in the
    // same answer must still get through.
    Write("remote.json", R"({"ball_bonus": "three", "display_banner_ads": 1, "delay_interstital_time": 2.5,
                            "admob_banner_id": "fresh"})");
    RemoteConfig::Start(Settings(File("remote.json").string()));
    RunFrames(1);
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 4);
    EXPECT_TRUE(RemoteConfig::GetBool("display_banner_ads", false));
    EXPECT_FLOAT_EQ(RemoteConfig::GetFloat("delay_interstital_time", 5.0f), 2.5f);
    EXPECT_EQ(RemoteConfig::GetString("admob_banner_id", ""), "fresh");
    // One line names both refused keys, rather than a line for each.
    EXPECT_EQ(LogLinesWith("wrong type for ball_bonus, display_banner_ads"), 1);
    // The cache is written from the merged values, so it holds the kept 4 and not the refused
    // "three".
    EXPECT_EQ(nlohmann::json::parse(Read("cache.json"))["ball_bonus"], 4);
}

TEST_F(RemoteSettings, AnIntegerOutsideThirtyTwoBitsIsTheWrongType) {
    // This is 2 to the power 32. Cut down to 32 bits it would become 0, so the default of -1 below
    // tells a refused value from a truncated one.
    Write("remote.json", R"({"ball_bonus": 4294967296})");
    RemoteConfig::Start(Settings(File("remote.json").string()));
    RunFrames(1);
    EXPECT_FALSE(RemoteConfig::HasKey("ball_bonus"));
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", -1), -1);
}

TEST_F(RemoteSettings, AKeyThatDisappearsIsGoneAfterTheNextAnswer) {
    Write("remote.json", R"({"ball_bonus": 3, "admob_banner_id": "x"})");
    auto settings = Settings(File("remote.json").string());
    settings.refreshMinutes = 0.05f;  // three seconds
    RemoteConfig::Start(settings);
    RunFrames(1);
    ASSERT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 3);
    Write("remote.json", R"({"admob_banner_id": "x"})");
    // 181 frames at sixty to the second are just over the three seconds of the refresh, enough for
    // the second fetch but not a third.
    RunFrames(60 * 3 + 1);
    EXPECT_EQ(RemoteConfig::answers(), 2);
    EXPECT_FALSE(RemoteConfig::HasKey("ball_bonus"));
}

TEST_F(RemoteSettings, RefetchesEveryFewMinutesOfRealTimeEvenWhileTheGameIsPaused) {
    Write("remote.json", R"({"ball_bonus": 1})");
    auto settings = Settings(File("remote.json").string());
    // Half a minute is 30 seconds. The frame counts below stand at 29, 31 and 61 seconds, one
    // before the first refetch and one after each of the two that follow.
    settings.refreshMinutes = 0.5f;
    RemoteConfig::Start(settings);
    // Stops scaled game time, so a refetch timer that counted it would never run out.
    engine::Time::SetTimeScale(0.0f);
    RunFrames(60 * 29);
    EXPECT_EQ(RemoteConfig::answers(), 1);
    RunFrames(60 * 2);
    EXPECT_EQ(RemoteConfig::answers(), 2);
    RunFrames(60 * 30);
    EXPECT_EQ(RemoteConfig::answers(), 3);
}

TEST_F(RemoteSettings, AnUnreadableCacheIsSetAsideWithALine) {
    Write("cache.json", "{{{");
    RemoteConfig::Start(Settings(""));
    EXPECT_TRUE(RemoteConfig::Values().empty());
    EXPECT_EQ(LogLinesWith("is unreadable"), 1);
}

TEST_F(RemoteSettings, ScriptedKeysAreDeliveredLikeAnAnswer) {
    RemoteConfig::Start(Settings(""));
    Updates();
    // The value is there on the next line without a frame in between, unlike an answer from a
    // source.
    RemoteConfig::Set("ball_bonus", 2);
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 2);
    RemoteConfig::Set("ball_bonus", "two");
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 2) << "a wrong type keeps the value";
    RemoteConfig::Drop("ball_bonus");
    EXPECT_FALSE(RemoteConfig::HasKey("ball_bonus"));
    // Three calls and three updates: the call with the wrong type is announced too, although it
    // changed nothing.
    EXPECT_EQ(Updates(), 3);
}

// ---- over HTTP --------------------------------------------------------------------------

TEST_F(RemoteSettings, AnHttpAnswerIsTakenInAndCached) {
    server->Serve("settings.json", R"({"ball_bonus": 5})");
    RemoteConfig::Start(Settings(server->Url("/file/settings.json")));
    // The answer comes from a worker on real time, so a fixed number of frames as in the file
    // tests would not do here.
    FramesUntilAnswered();
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 5);
    EXPECT_EQ(nlohmann::json::parse(Read("cache.json"))["ball_bonus"], 5);
}

TEST_F(RemoteSettings, ARefusedConnectionKeepsTheCachedValues) {
    Write("cache.json", R"({"ball_bonus": 4})");
    // The address is on the local machine, so the refusal does not depend on any outside network.
    RemoteConfig::Start(Settings("http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/settings.json"));
    FramesUntilAnswered();
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 4);
    EXPECT_EQ(LogLinesWith("the cached values stay"), 1);
}

TEST_F(RemoteSettings, AServerThatNeverAnswersTimesOutAndNoFrameWaitsForIt) {
    Write("cache.json", R"({"ball_bonus": 4})");
    auto settings = Settings(server->Url("/hang"));
    settings.timeoutSeconds = 1.0f;
    RemoteConfig::Start(settings);
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    // Written out instead of calling FramesUntilAnswered, because this test needs the number of
    // frames. Start must already have set fetching, or the loop would not be entered at all.
    while (RemoteConfig::fetching() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        RunFrames(1);
        ++frames;
        engine::MainThread::WaitForPost(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(RemoteConfig::fetching());
    // A frame that waited for the answer would have taken the whole second; bench/remote_fetch_bench.cpp
    // measures how long they took.
    EXPECT_GT(frames, 20);
    EXPECT_EQ(RemoteConfig::GetInt("ball_bonus", 0), 4);
    EXPECT_EQ(LogLinesWith("no answer within 1 s; the cached values stay"), 1);
}

}  // namespace
