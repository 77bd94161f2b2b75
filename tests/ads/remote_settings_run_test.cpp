// Remote settings through the real binary and a local HTTP server: the first
// run fetches and caches, the next starts from the cache before any answer,
// a malformed answer changes nothing, keys that disappear follow their
// fallback style; and the options that set the service and the ad networks.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/http_test_server.h"

namespace {

using nlohmann::json;
using testing_support::HttpTestServer;

struct Outcome {
    int code = -1;
    std::vector<json> dumps;
    std::string output;
};

Outcome RunBinary(const std::string& arguments) {
    const std::string command = std::string(BRICKVOLLEY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome;
    std::array<char, 65536> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) outcome.output += buffer.data();
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(outcome.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '{') outcome.dumps.push_back(json::parse(line));
    }
    return outcome;
}

long LogLines(const json& dump, const std::string& part) {
    long count = 0;
    for (const auto& line : dump["log"]) count += line.get<std::string>().find(part) != std::string::npos ? 1 : 0;
    return count;
}

class RemoteRuns : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart the same test run at the same time from another build or checkout.
        folder = std::filesystem::temp_directory_path() /
                 ("brickvolley-remote-run-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Script(const std::string& name, const std::string& text) const {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    }
    std::string Profile() const { return "--profile " + (folder / "profile").string(); }
    json Cache() const {
        std::ifstream in(folder / "profile" / "remote_settings.json");
        return json::parse(in, nullptr, false);
    }
    std::filesystem::path folder;
};

TEST_F(RemoteRuns, TheCacheCarriesValuesIntoTheNextRunAndFailuresChangeNothing) {
    HttpTestServer server("runs");
    server.Serve("settings.json", R"({"ball_bonus": 3, "admob_ratio": 80, "display_banner_ads": false})");
    // Answered after 0.3 s, so a dump right after the start always comes before the answer.
    const std::string url = "--remote-settings " + server.Url("/slow/settings.json");
    const std::string fetch = Script("fetch.script", "start\ndump\nremote wait\ndump\n");

    // The first run fetches and caches.
    Outcome first = RunBinary(Profile() + " " + url + " script " + fetch);
    ASSERT_EQ(first.code, 0) << first.output;
    ASSERT_EQ(first.dumps.size(), 2u);
    EXPECT_EQ(first.dumps[0]["remote"]["ball_bonus"], 0);
    EXPECT_EQ(first.dumps[1]["remote"]["ball_bonus"], 3);
    EXPECT_EQ(Cache()["ball_bonus"], 3);

    // The next run has the cached values from its first frame, before any answer (this server never answers).
    Outcome cached = RunBinary(Profile() + " --remote-settings " + server.Url("/hang") + " script " +
                               Script("look.script", "start\ndump\n"));
    ASSERT_EQ(cached.code, 0) << cached.output;
    EXPECT_EQ(cached.dumps[0]["remote"]["ball_bonus"], 3);
    EXPECT_EQ(cached.dumps[0]["remote"]["admob_ratio"], 80);
    EXPECT_EQ(cached.dumps[0]["remote"]["display_banner_ads"], false);

    // A malformed answer leaves the values as they were, with one line.
    server.Serve("settings.json", R"({"ball_bonus": 9,)");
    Outcome malformed = RunBinary(Profile() + " " + url + " script " + fetch);
    ASSERT_EQ(malformed.code, 0) << malformed.output;
    EXPECT_EQ(malformed.dumps[1]["remote"]["ball_bonus"], 3);
    EXPECT_EQ(LogLines(malformed.dumps[1], "the answer is not JSON; the cached values stay"), 1);
    EXPECT_EQ(Cache()["ball_bonus"], 3);

    // Keys that disappear: the display flag falls back to true, the ball bonus to 0, the ratio keeps its value.
    server.Serve("settings.json", R"({"display_home_ads": true})");
    Outcome dropped = RunBinary(Profile() + " " + url + " script " + fetch);
    ASSERT_EQ(dropped.code, 0) << dropped.output;
    EXPECT_EQ(dropped.dumps[0]["remote"]["admob_ratio"], 80);
    EXPECT_EQ(dropped.dumps[1]["remote"]["display_banner_ads"], true);
    EXPECT_EQ(dropped.dumps[1]["remote"]["ball_bonus"], 0);
    EXPECT_EQ(dropped.dumps[1]["remote"]["admob_ratio"], 80);
    EXPECT_FALSE(Cache().contains("ball_bonus"));
}

TEST_F(RemoteRuns, AFileIsReadAgainEveryRefreshPeriod) {
    std::ofstream(folder / "remote.json") << R"({"ball_bonus": 1})";
    Outcome run = RunBinary("--remote-settings " + (folder / "remote.json").string() +
                            " --remote-refresh 0.1 script " + Script("wait.script", "start\nwait 6.5\ndump\n"));
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(LogLines(run.dumps[0], "remote.json: 1 keys"), 2);
}

TEST_F(RemoteRuns, OptionsThatCannotBeUsedAreRefusedAtStart) {
    const std::string script = Script("start.script", "start\n");
    Outcome scheme = RunBinary("--remote-settings ftp://example.org/settings.json script " + script);
    EXPECT_EQ(scheme.code, 1);
    EXPECT_NE(scheme.output.find("--remote-settings must be an http(s) address or a file"), std::string::npos);
    Outcome missing = RunBinary("--ad-settings " + (folder / "none.json").string() + " script " + script);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("--ad-settings: cannot read"), std::string::npos) << missing.output;
    std::ofstream(folder / "ads.json") << R"({"fill": false, "delay": 0.5})";
    Outcome set = RunBinary("--ad-settings " + (folder / "ads.json").string() + " script " +
                            Script("dump.script", "start\ndump\n"));
    ASSERT_EQ(set.code, 0) << set.output;
    EXPECT_EQ(set.dumps[0]["ads"]["sdk"]["settings"]["fill"], 0.0);
    EXPECT_EQ(set.dumps[0]["ads"]["sdk"]["settings"]["delay"], 0.5);
}

}  // namespace

TEST_F(RemoteRuns, WithoutASourceTheShippedSettingsApplyAndASourceReplacesThem) {
    const std::string look = Script("look.script", "start\nframes 2\ndump\n");
    Outcome shipped = RunBinary(Profile() + " script " + look);
    ASSERT_EQ(shipped.code, 0) << shipped.output;
    EXPECT_EQ(shipped.dumps[0]["remote"]["delay_interstital_time"], 90.0);
    EXPECT_EQ(shipped.dumps[0]["remote"]["delay_after_reward_time"], 30.0);
    EXPECT_EQ(Cache()["delay_interstital_time"], 90.0) << "cached like fetched values";

    // An operator's own settings take their place, quiet time and all, from the same profile.
    std::ofstream(folder / "remote.json") << R"({"delay_interstital_time": 5})";
    Outcome own = RunBinary(Profile() + " --remote-settings " + (folder / "remote.json").string() + " script " + look);
    ASSERT_EQ(own.code, 0) << own.output;
    EXPECT_EQ(own.dumps[0]["remote"]["delay_interstital_time"], 5.0);
    EXPECT_EQ(own.dumps[0]["remote"]["delay_after_reward_time"], 0.0);
}
