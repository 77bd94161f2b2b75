// The game killed with SIGKILL at random moments of a short scripted play,
// 200 times on one profile. After every kill the profile must open as the
// next start opens it: integrity_check "ok", nothing moved aside, the saved
// game whole (every key of one save, or none), and nothing committed before
// the run lost.
//
// The kill moments come from the wall clock (a real process is killed while it
// runs; that is the point), but nothing checked depends on when they fall:
// every outcome must pass.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/profile.h"
#include "engine/core/log.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"
#include "engine/store/preferences.h"
#include "game/data_string.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using brickvolley::DataString;

constexpr int kKills = 200;

// Short turns of level play: each turn ends with a board step and a save; a win opens the end panel,
// and the next run goes on with the next level. An idle tail keeps every run well past the kill window,
// however fast the machine, so the kills land while the game runs.
std::string PlayScript(int run) {
    std::ostringstream script;
    script << "start 1\nprefs set killtest.run " << run << "\n";
    for (int turn = 0; turn < 40; ++turn) script << "press " << (turn % 2 ? "0.4" : "-0.6") << " 0\nrelease\nwait 3\n";
    script << "wait 600\nquit\n";
    return script.str();
}

pid_t Launch(const fs::path& profile, const fs::path& script) {
    const pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        // Online, so the unlock window sells levels; nothing in the play runs needs the network.
        execl(BRICKVOLLEY_BINARY, BRICKVOLLEY_BINARY, "--network", "online", "--profile", profile.c_str(), "script",
              script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Buys the next levels open one after another from the menu, then idles (see PlayScript).
std::string PurchaseScript(int openLevel) {
    std::ostringstream script;
    script << "start\nwait 1\n";
    for (int level = openLevel + 1; level <= openLevel + 8; ++level) {
        script << "click level:" << level << "\nwait 0.6\nclick UnlockLevel.TapButton\nwait 1\n";
    }
    script << "wait 600\nquit\n";
    return script.str();
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return verdict;
}

std::size_t Entries(const std::string& list) {
    return list.empty() ? 0 : static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

// What a run must never take away again.
struct Committed {
    int marker = 0;
    int runMarker = 0;
    int levelUnlocked = 0;
    std::vector<std::string> keys;
    bool diamonds = false;
};

TEST(KillTest, TheProfileSurvivesBeingKilledAtAnyMoment) {
    engine::log::SetQuiet(true);
    std::random_device device;
    const fs::path folder = fs::temp_directory_path() / ("brickvolley-kill-" + std::to_string(device()));
    const fs::path profile = folder / "profile";
    const fs::path script = folder / "play.script";
    fs::create_directories(folder);

    // How long one uninterrupted run takes here; the kills fall anywhere in it and a little after.
    std::ofstream(script) << PlayScript(0);
    const auto calibrationStart = Clock::now();
    int status = 0;
    waitpid(Launch(profile, script), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the play script does not run to its end";
    const double runSeconds = std::chrono::duration<double>(Clock::now() - calibrationStart).count();

    // A sanitizer build plays many times slower: there the kills fall in the first quarter second
    // (start-up, the level's first save, the first turns), which keeps the test's cost near the release build's.
    const double window = std::min(runSeconds * 1.1, 0.25);
    std::mt19937 random(20240601u);
    std::uniform_real_distribution<double> moment(0.0, window);
    Committed before;
    int killedRunning = 0;
    int recovered = 0;
    int saves = 0;
    std::string lastBoard;
    for (int run = 1; run <= kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Committed by us, now, before the run: no kill may take it back.
        {
            app::ProfileStore store(profile);
            engine::Preferences::SetInt("killtest.committed", run);
        }
        before.marker = run;
        std::ofstream(script, std::ios::trunc) << PlayScript(run);

        const pid_t child = Launch(profile, script);
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
        killedRunning += waitpid(child, &status, WNOHANG) == 0 ? 1 : 0;
        kill(child, SIGKILL);
        waitpid(child, &status, 0);

        recovered += fs::exists(profile / "prefs.sqlite-wal") && fs::file_size(profile / "prefs.sqlite-wal") > 0;
        ASSERT_EQ(IntegrityCheck(profile / "prefs.sqlite"), "ok");
        engine::log::Clear();
        app::ProfileStore store(profile);
        EXPECT_TRUE(engine::Preferences::Store().IsPersistent());
        EXPECT_FALSE(engine::Preferences::Store().movedAsideTo());

        // Nothing committed before is lost.
        EXPECT_EQ(engine::Preferences::GetInt("killtest.committed"), before.marker);
        // The run's own marker is the new one, or still the one before it.
        const int marker = engine::Preferences::GetInt("killtest.run");
        EXPECT_TRUE(marker == run || marker == before.runMarker) << marker;
        const int levelUnlocked = engine::Preferences::GetInt(DataString::levelUnlock);
        EXPECT_GE(levelUnlocked, before.levelUnlocked);
        std::vector<std::string> keys;
        for (const auto& entry : engine::Preferences::Store().Entries()) keys.push_back(entry.first);
        for (const std::string& key : before.keys) {
            EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), key)) << key << " went missing";
        }
        if (before.diamonds) {
            EXPECT_TRUE(engine::Preferences::Obscured().HasKey("diamonds"));
        }

        // The saved game is one save's keys, all of them, or none yet.
        const char* saved[] = {DataString::scorePlaying,    DataString::levelPlaying,  DataString::totalBallPlaying,
                               DataString::maxScorePlaying, DataString::key,           DataString::value,
                               DataString::posXFirstBall,   DataString::posYFirstBall, DataString::levelSave};
        const auto present = std::count_if(std::begin(saved), std::end(saved),
                                           [](const char* key) { return engine::Preferences::HasKey(key); });
        EXPECT_TRUE(present == 0 || present == static_cast<long>(std::size(saved))) << present << " of 9";
        if (present != 0) {
            EXPECT_EQ(engine::Preferences::GetInt(DataString::levelPlaying),
                      engine::Preferences::GetInt(DataString::levelSave));
            const std::string codes = engine::Preferences::GetString(DataString::key);
            EXPECT_EQ(Entries(codes), Entries(engine::Preferences::GetString(DataString::value)));
            EXPECT_GE(engine::Preferences::GetInt(DataString::totalBallPlaying), 1);
            EXPECT_TRUE(std::isfinite(engine::Preferences::GetFloat(DataString::posXFirstBall)));
            saves += codes != lastBoard ? 1 : 0;
            lastBoard = codes;
        }

        before.runMarker = marker;
        before.levelUnlocked = levelUnlocked;
        before.keys = keys;
        before.diamonds = engine::Preferences::Obscured().HasKey("diamonds");
        if (HasFatalFailure()) break;
    }
    std::cout << "[ kills    ] " << kKills << " SIGKILLs within " << std::lround(window * 1000.0) << " ms of runs of "
              << std::lround(runSeconds * 1000.0) << " ms: " << killedRunning << " while the game ran, " << recovered
              << " left a write-ahead log to recover, " << saves << " saved boards seen change; level reached "
              << before.levelUnlocked << "\n";
    EXPECT_GT(killedRunning, kKills / 2);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Purchases killed at random moments: at every kill the profile holds the balance and the open level of
// before a purchase or of after it, never the diamonds gone with the level still locked (or the reverse).
TEST(KillTest, APurchaseKilledAtAnyMomentIsWholeOrNotMadeAtAll) {
    engine::log::SetQuiet(true);
    std::random_device device;
    const fs::path folder = fs::temp_directory_path() / ("brickvolley-kill-buy-" + std::to_string(device()));
    const fs::path profile = folder / "profile";
    const fs::path script = folder / "buy.script";
    fs::create_directories(folder);
    constexpr int kPrice = 75;
    constexpr int kPurchaseKills = 120;
    const auto stock = [&](int level) {
        app::ProfileStore store(profile);
        engine::Preferences::SetInt(DataString::levelUnlock, level);
        engine::Preferences::Obscured().SetInt("diamonds", 20 * kPrice);
    };

    // How long the purchases of one run take here, uninterrupted, and that they are made.
    stock(2);
    std::ofstream(script) << PurchaseScript(2);
    const auto calibrationStart = Clock::now();
    int status = 0;
    waitpid(Launch(profile, script), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the purchase script does not run to its end";
    const double runSeconds = std::chrono::duration<double>(Clock::now() - calibrationStart).count();
    {
        app::ProfileStore store(profile);
        ASSERT_EQ(engine::Preferences::GetInt(DataString::levelUnlock), 10) << "the script buys eight levels";
        ASSERT_EQ(engine::Preferences::Obscured().GetInt("diamonds"), 12 * kPrice);
    }

    const double window = std::min(runSeconds * 1.1, 0.4);
    std::mt19937 random(20250107u);
    std::uniform_real_distribution<double> moment(0.0, window);
    int torn = 0;
    int bought = 0;
    for (int run = 1; run <= kPurchaseKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const int level = 2 + run % 5;
        stock(level);
        std::ofstream(script, std::ios::trunc) << PurchaseScript(level);
        const pid_t child = Launch(profile, script);
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);

        ASSERT_EQ(IntegrityCheck(profile / "prefs.sqlite"), "ok");
        app::ProfileStore store(profile);
        const int opened = engine::Preferences::GetInt(DataString::levelUnlock) - level;
        const int spent = 20 * kPrice - engine::Preferences::Obscured().GetInt("diamonds");
        EXPECT_EQ(spent, opened * kPrice) << opened << " level(s) opened for " << spent << " diamonds";
        torn += spent != opened * kPrice ? 1 : 0;
        bought += opened;
    }
    std::cout << "[ kills    ] " << kPurchaseKills << " SIGKILLs within " << std::lround(window * 1000.0)
              << " ms of purchase runs of " << std::lround(runSeconds * 1000.0) << " ms: " << bought
              << " levels bought, " << torn << " purchases torn\n";
    EXPECT_GT(bought, kPurchaseKills / 2) << "the kills fell too early to catch purchases";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
