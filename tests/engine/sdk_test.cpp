// The SDK stand-ins: the leaderboard service with its screen, and the
// notification plugin with its schedule file and the systemd poster.
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/frame_loop.h"
#include "engine/core/main_thread.h"
#include "engine/input/input.h"
#include "engine/os/network.h"
#include "engine/os/plugin_bridge.h"
#include "engine/sdk/leaderboard_service.h"
#include "engine/sdk/notification_plugin.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

namespace engine::sdk {
namespace {

namespace fs = std::filesystem;

// Makes an empty folder named after the running test and deletes it at the end of the scope, also
// when a failed ASSERT leaves the test early. It is declared before the objects that use its
// files, so it outlives them.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / ("brickvolley-sdk-" + std::string(info->name()));
        // Clears what an interrupted earlier run of the same test may have left, since several
        // tests check that a file does not exist yet.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error; an exception
        // leaving a destructor would end the whole test program.
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A missing file reads as an empty string, which the JSON parser then rejects, so the test fails
// at the parse.
std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stands for the game's back-key handlers, which live in the scene and update after the persistent objects.
struct BackWatcher : Component {
    // Stays true once set, so a test may look after the frame in which the key was pressed.
    bool sawBack = false;
    void Update() override { sawBack = sawBack || Input::backPressed(); }
};

// Runs the services on simulated frames and pins the network to Online, so the results do not
// depend on the machine's real connection.
class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::ResetAll();
        log::SetQuiet(true);
        log::Clear();
        Network::SetMode(Network::Mode::Online);
    }
    // A TempFolder in the test body is already gone at this point. The empty setups replace those
    // that named files in it or held a poster of the test.
    void TearDown() override {
        FrameLoop::ResetAll();
        Network::SetMode(Network::Mode::System);
        NotificationPlugin::Install({});
        LeaderboardService::Install({});
    }
    static void Seconds(float seconds) {
        // Adding a half rounds to the nearest frame, since a plain cast would drop one whenever
        // the product came out just under a whole number: 0.9 gives 54 frames and 1.1 gives 66.
        // The time is simulated and nothing sleeps.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame) FrameLoop::RunFrame(1.0f / 60.0f);
    }

    // The rivals hold 30 and 10, so a player's score between them lands at index 1 of the board
    // and one above 30 at index 0. The tests below pick their scores by this.
    static LeaderboardService::Setup Board(std::optional<fs::path> file = std::nullopt) {
        LeaderboardService::Setup setup;
        setup.boardFile = std::move(file);
        setup.leaderboards = {{"BOARD", "Level ranking"}};
        setup.playerName = "Me";
        setup.rivals = {{"Ann", 30, false}, {"Bob", 10, false}};
        return setup;
    }
    // The order is fixed: a configuration, then Activate, then SignIn, which throws without the
    // first two. The 1.1 seconds outlast the sign-in delay.
    static void SignedIn() {
        LeaderboardService::InitializeInstance(LeaderboardClientConfiguration::Builder().Build());
        LeaderboardService::Activate();
        LeaderboardService::Instance().SignIn(nullptr);
        Seconds(1.1f);
    }
};

// ---- leaderboard --------------------------------------------------------------------

TEST_F(SdkTest, SignInAndReportsCompleteAfterTheirDelayOnTheMainLoop) {
    LeaderboardService::Install(Board());
    LeaderboardService& service = LeaderboardService::Instance();
    EXPECT_THROW(service.SignIn(nullptr), LeaderboardServiceError);  // not configured yet
    LeaderboardService::InitializeInstance(LeaderboardClientConfiguration::Builder().Build());
    LeaderboardService::Activate();
    // A counter instead of a flag, so that a callback run twice would be noticed.
    int signInResults = 0;
    bool signInSucceeded = false;
    service.SignIn([&](bool success) {
        ++signInResults;
        signInSucceeded = success;
    });
    EXPECT_FALSE(service.IsSignedIn());
    EXPECT_EQ(service.pendingCallbacks(), 1);
    // Nothing may arrive by 0.9 seconds and the result must be there by 1.1, which brackets the
    // delay without tying the test to one exact frame.
    Seconds(0.9f);
    EXPECT_EQ(signInResults, 0);
    Seconds(0.2f);
    EXPECT_EQ(signInResults, 1);
    EXPECT_TRUE(signInSucceeded);
    EXPECT_TRUE(service.IsSignedIn());

    bool reported = false;
    service.ReportScore(20, "BOARD", [&reported](bool success) { reported = success; });
    Seconds(0.6f);
    EXPECT_TRUE(reported);
    // The player's 20 goes between Ann's 30 and Bob's 10, hence the middle of three places.
    const auto board = service.Board("BOARD");
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[1].player, "Me");
    EXPECT_TRUE(board[1].self);
}

TEST_F(SdkTest, FailuresComeFromTheScriptSwitchAnUnknownBoardOrNoNetwork) {
    LeaderboardService::Install(Board());
    LeaderboardService& service = LeaderboardService::Instance();
    LeaderboardService::InitializeInstance(LeaderboardClientConfiguration::Builder().Build());
    LeaderboardService::Activate();
    service.FailNext(LeaderboardService::Failure::SignIn);
    service.SignIn(nullptr);
    Seconds(1.1f);
    EXPECT_FALSE(service.IsSignedIn());
    // Using the service while signed out throws at the call itself, whereas a report that fails
    // later is told through its result.
    EXPECT_THROW(service.ReportScore(5, "BOARD", nullptr), LeaderboardServiceError);  // nobody is signed in

    service.FailNext(LeaderboardService::Failure::None);
    service.SignIn(nullptr);
    Seconds(1.1f);
    ASSERT_TRUE(service.IsSignedIn());
    // The three reports are made without a frame between them and wait together: 5 under the
    // failure switch, 6 for a board that was never set up, and 7 after the network has gone.
    service.FailNext(LeaderboardService::Failure::Report);
    service.ReportScore(5, "BOARD", nullptr);
    service.FailNext(LeaderboardService::Failure::None);
    service.ReportScore(6, "ELSEWHERE", nullptr);
    Network::SetMode(Network::Mode::Offline);
    service.ReportScore(7, "BOARD", nullptr);
    EXPECT_THROW(service.ShowLeaderboardUI(), LeaderboardServiceError);
    Seconds(0.6f);
    ASSERT_EQ(service.reports().size(), 3u);
    // The score is printed with a failure because it tells which of the three causes did not work.
    for (const auto& report : service.reports()) EXPECT_FALSE(report.success) << report.score;
    EXPECT_EQ(service.signIns(), (std::vector<bool>{false, true}));
    // The two entries are the rivals.
    EXPECT_EQ(service.Board("BOARD").size(), 2u);  // no score of the player's arrived
}

TEST_F(SdkTest, TheBoardKeepsThePlayersBestScoreInItsFile) {
    const TempFolder folder;
    const fs::path file = folder.path() / "leaderboard.json";
    LeaderboardService::Install(Board(file));
    SignedIn();
    LeaderboardService::Instance().ReportScore(12, "BOARD", nullptr);
    // The lower score comes second, so a board that kept the latest score instead of the best
    // would hold 9.
    LeaderboardService::Instance().ReportScore(9, "BOARD", nullptr);
    Seconds(0.6f);
    EXPECT_EQ(nlohmann::json::parse(Read(file))["playerBest"]["BOARD"], 12);

    LeaderboardService::Install(Board(file));  // the next run
    // The file carries the score across runs but not the sign-in: the player's 12 is back at index
    // 1 while nobody is signed in.
    EXPECT_FALSE(LeaderboardService::Instance().IsSignedIn());
    EXPECT_EQ(LeaderboardService::Instance().Board("BOARD")[1].score, 12);

    // Replaces the whole file with text that is not JSON. The player's best is then lost and the
    // rivals from the setup remain.
    std::ofstream(file) << "{ damaged";
    LeaderboardService::Install(Board(file));
    EXPECT_EQ(LeaderboardService::Instance().Board("BOARD").size(), 2u);
    EXPECT_NE(log::Lines().back().find("is damaged"), std::string::npos);
}

TEST_F(SdkTest, WithAVerifierOnlyAReportWhoseProofHoldsCountsAndTheCheckRunsOffTheMainThread) {
    LeaderboardService::Install(Board());
    SignedIn();
    std::vector<std::thread::id> checkedOn;
    std::mutex checked;
    // The verifier answers with nothing to accept a report, or with the reason for refusing it. It
    // holds references to the locals above, which is why it is taken out again further down while
    // they still exist.
    LeaderboardService::SetReplayVerifier(
        [&](std::int64_t score, const std::string& board, const std::string& proof) -> std::optional<std::string> {
            // The checks may run on several threads at once, and they all add to the same vector.
            const std::lock_guard lock(checked);
            checkedOn.push_back(std::this_thread::get_id());
            // The proof names both board and score, so one made for 12 does not pass for 40.
            if (proof == "good " + board + " " + std::to_string(score)) return std::nullopt;
            return "the proof is for something else";
        });
    LeaderboardService& service = LeaderboardService::Instance();
    // One good proof, one borrowed from another score, and one report with no proof at all.
    service.ReportScore(12, "BOARD", nullptr, "good BOARD 12");
    service.ReportScore(40, "BOARD", nullptr, "good BOARD 12");
    service.ReportScore(50, "BOARD", nullptr);
    Seconds(0.6f);
    // The simulated 0.6 seconds cover the service's own delay, but the checks take real time on
    // other threads. Each round waits for a post and runs the frame that handles it; at most three
    // are needed, one for each report.
    for (int answer = 0; answer < 3 && service.pendingCallbacks() > 0; ++answer) {
        ASSERT_TRUE(MainThread::WaitForPost(std::chrono::seconds(10)));
        FrameLoop::RunFrame(1.0f / 60.0f);
    }
    LeaderboardService::SetReplayVerifier(nullptr);
    ASSERT_EQ(service.reports().size(), 3u);
    // Three checks for three reports: the one without a proof is handed to the verifier as well,
    // not turned away before it.
    ASSERT_EQ(checkedOn.size(), 3u);
    for (const std::thread::id& thread : checkedOn) EXPECT_NE(thread, std::this_thread::get_id());
    // Sorted by score, so the comparison holds whatever order the checks finish in.
    std::map<std::int64_t, std::string> refused;
    for (const auto& report : service.reports()) {
        // The reason is empty exactly when the report succeeded.
        EXPECT_EQ(report.success, report.refused.empty());
        if (!report.success) refused[report.score] = report.refused;
    }
    EXPECT_EQ(refused, (std::map<std::int64_t, std::string>{{40, "the proof is for something else"},
                                                           {50, "the proof is for something else"}}));
    EXPECT_EQ(service.Board("BOARD")[1].score, 12) << "only the proven score is on the board";
    // The checks end in any order: look for the refusal among the lines.
    EXPECT_TRUE(std::any_of(log::Lines().begin(), log::Lines().end(), [](const std::string& line) {
        return line.find("report of 40 to BOARD refused: the proof is for something else") != std::string::npos;
    }));
}

TEST_F(SdkTest, TheScreenListsTheRanksAndClosesWithItsButtonOrTheBackKey) {
    LeaderboardService::Install(Board());
    SignedIn();
    LeaderboardService& service = LeaderboardService::Instance();
    // 50 beats Ann's 30, so the player must be in the first row.
    service.ReportScore(50, "BOARD", nullptr);
    Seconds(0.6f);
    service.ShowLeaderboardUI();
    EXPECT_TRUE(service.screenShown());
    EXPECT_EQ(SceneManager::Find("Status")->GetComponent<Text>()->text, "Signed in as Me");
    GameObject* row = SceneManager::Find("Row1");
    // The lines below go through this pointer, so a missing row has to end the test here.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FindChild("Player")->GetComponent<Text>()->text, "Me (you)");
    EXPECT_EQ(row->FindChild("Score")->GetComponent<Text>()->text, "50");
    EXPECT_EQ(SceneManager::Find("Row3")->FindChild("Player")->GetComponent<Text>()->text, "Bob");
    EXPECT_EQ(SceneManager::Find("Row4"), nullptr);  // three lines on the board, the other rows hidden

    // The back key closes the screen and is taken: whatever the game does with it later in the frame sees nothing.
    auto& game = GameObject::Create("Game").AddComponent<BackWatcher>();
    Input::PressBack();
    FrameLoop::RunFrame(1.0f / 60.0f);
    EXPECT_FALSE(service.screenShown());
    EXPECT_FALSE(game.sawBack);
    // The same key again, now with the screen closed. It proves that the watcher does see the key,
    // so the false above means that the screen took it and not that the watcher never ran.
    Input::PressBack();
    FrameLoop::RunFrame(1.0f / 60.0f);
    EXPECT_TRUE(game.sawBack);  // with the screen closed the game has its key again

    service.ShowLeaderboardUI();
    Button* close = EventSystem::FindButton("LeaderboardService.CloseLeaderboardUI");
    ASSERT_NE(close, nullptr);
    close->Click();
    EXPECT_FALSE(service.screenShown());
    // Counts openings, not open screens: once closed with the back key and once with the button.
    EXPECT_EQ(service.screensOpened(), 2);
}

// ---- notification plugin ------------------------------------------------------------

void Start(std::int32_t id, std::int64_t delay, const std::string& title = "T") {
    PluginClass(NotificationPlugin::kClassName)
        .CallStatic("startNotify", {title, std::string("body"), std::string("s"), std::string("b"), std::int32_t{1},
                                    std::int32_t{0}, delay, id, std::string("Host")});
}

TEST_F(SdkTest, ThePluginKeepsItsScheduleInAFileReplacingAndCancellingByIdentifier) {
    const TempFolder folder;
    const fs::path file = folder.path() / "notifications.json";
    NotificationPlugin::Setup setup;
    setup.scheduleFile = file;
    NotificationPlugin::Install(std::move(setup));
    // The setup has no poster. The plugin still keeps its schedule and says in the log that
    // nothing will appear.
    EXPECT_NE(log::Lines().back().find("none will be posted"), std::string::npos);

    // One hour and two hours. Then 1 is replaced by a reminder in one minute and 2 is cancelled,
    // which leaves a single entry.
    Start(1, 3'600'000);
    Start(2, 7'200'000);
    Start(1, 60'000, "again");  // the same identifier replaces the first
    PluginClass(NotificationPlugin::kClassName).CallStatic("cancelNotify", {std::int32_t{2}});
    ASSERT_EQ(NotificationPlugin::Schedule().size(), 1u);
    EXPECT_EQ(NotificationPlugin::Schedule()[0].title, "again");
    // The calls of one frame are written together, at the start of the next.
    EXPECT_FALSE(fs::exists(file));
    FrameLoop::RunFrame(1.0f / 60.0f);
    const auto kept = nlohmann::json::parse(Read(file));
    ASSERT_EQ(kept["reminders"].size(), 1u);
    // The delay of 60,000 ms is turned into a point in time one minute past noon, which is where
    // the game clock stood at the call. The file holds that moment, not the delay, so it still
    // means the same after a restart.
    EXPECT_EQ(kept["reminders"][0]["fireAt"], "2026-01-05 12:01:00 UTC");

    // The next launch reads what is left; a reminder whose time has passed was posted and is gone.
    Start(3, 1);
    // Six frames, far more than the one millisecond of reminder 3, so it comes due and leaves the
    // schedule.
    Seconds(0.1f);
    NotificationPlugin::Setup again;
    again.scheduleFile = file;
    NotificationPlugin::Install(std::move(again));
    ASSERT_EQ(NotificationPlugin::Schedule().size(), 1u);
    EXPECT_EQ(NotificationPlugin::Schedule()[0].id, 1);

    // The end of the run writes what is still waiting.
    PluginClass(NotificationPlugin::kClassName).CallStatic("cancelAllNotify");
    // No frame has run since the cancel, so the empty list in the file can only have been written
    // by Shutdown.
    NotificationPlugin::Shutdown();
    EXPECT_TRUE(nlohmann::json::parse(Read(file))["reminders"].empty());
    // Install begins a new record, so the calls made before the second one are not in it.
    ASSERT_EQ(NotificationPlugin::Calls().size(), 1u);
    EXPECT_EQ(NotificationPlugin::Calls()[0].method, "cancelAllNotify");
}

TEST_F(SdkTest, ADamagedScheduleFileIsSetAsideAndCallsOfTheWrongShapeAreRefused) {
    const TempFolder folder;
    const fs::path file = folder.path() / "notifications.json";
    // Valid JSON, but the identifier is a string where a number belongs. The file is moved to a
    // name ending in .damaged, so its content is not lost.
    std::ofstream(file) << R"({"reminders":[{"id":"seven"}]})";
    NotificationPlugin::Setup setup;
    setup.scheduleFile = file;
    NotificationPlugin::Install(std::move(setup));
    EXPECT_TRUE(NotificationPlugin::Schedule().empty());
    EXPECT_TRUE(fs::exists(folder.path() / "notifications.json.damaged"));

    // One argument where nine are expected, and then a string for a method that wants another
    // type. Neither throws, and neither changes any state.
    PluginClass(NotificationPlugin::kClassName).CallStatic("startNotify", {std::string("only a title")});
    PluginClass(NotificationPlugin::kClassName).CallStatic("setAppActivity", {std::string("yes")});
    EXPECT_TRUE(NotificationPlugin::Schedule().empty());
    EXPECT_EQ(NotificationPlugin::appActivity(), -1);
    EXPECT_EQ(NotificationPlugin::Calls().size(), 2u);  // recorded as they arrived
}

// The systemd poster runs its programs without a shell; stand-ins record the arguments they got.
TEST_F(SdkTest, TheSystemdPosterStartsAndStopsOneUserTimerPerReminder) {
    const TempFolder folder;
    const fs::path record = folder.path() / "calls.txt";
    const fs::path program = folder.path() / "record";
    // The script writes each argument followed by a bar and ends every call with a new line. The
    // bars show where one argument stops and the next begins, which a plain echo of them all would
    // hide.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> '" << record.string()
                           << "'; done\necho >> '" << record.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    // The recorder stands in for both programs that are started. The third path is only passed on
    // as an argument and never run here.
    auto poster = std::make_unique<SystemdTimerPoster>(
        "game", SystemdTimerPoster::Programs{program, program, "/usr/bin/notify-send"});
    // Taken before the pointer is moved into the setup, so that Drain can still be called on the
    // poster. It is valid for as long as the plugin keeps the poster.
    SystemdTimerPoster& systemd = *poster;
    NotificationPlugin::Setup setup;
    setup.poster = std::move(poster);
    NotificationPlugin::Install(std::move(setup));

    // 90,500 ms are 90.5 seconds, which round up to 91 and so to 12:01:31. The title starts with a
    // dash and holds shell syntax, to show that it is read neither as an option nor as a command.
    Start(7, 90'500, "-rf; $(reboot) `x`");
    PluginClass(NotificationPlugin::kClassName).CallStatic("cancelAllNotify");
    // The record is read only after this, so that it holds everything the poster ran.
    systemd.Drain();
    std::istringstream lines(Read(record));
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    ASSERT_EQ(calls.size(), 3u);
    // Scheduling first stops a timer of the same name, because systemd refuses to make a unit
    // whose name is still in use.
    EXPECT_EQ(calls[0], "--user|stop|game-reminder-7.timer|");
    // The time rounds up to the second; a hostile title stays one argument after "--".
    EXPECT_EQ(calls[1],
              "--user|--quiet|--collect|--unit=game-reminder-7|--on-calendar=2026-01-05 12:01:31 UTC|"
              "--timer-property=AccuracySec=1s|--|/usr/bin/notify-send|--app-name=game|--icon=game|"
              "--hint=string:sound-name:message-new-instant|--|-rf; $(reboot) `x`|body|");
    // The star arrives unexpanded, since no shell is involved; systemctl matches the pattern
    // against its units itself.
    EXPECT_EQ(calls[2], "--user|stop|game-reminder-*.timer|");
}

TEST_F(SdkTest, WithoutSystemdTheDesktopPosterSaysWhy) {
    const TempFolder folder;
    const char* path = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = path != nullptr ? path : "";
    // PATH now holds just one empty folder, so neither systemd program can be found even on a
    // machine that has them.
    setenv("PATH", folder.path().c_str(), 1);
    std::string reason;
    EXPECT_EQ(NotificationPlugin::DesktopPoster("game", reason), nullptr);
    // Restored before the remaining checks. The check above is an EXPECT and not an ASSERT, so a
    // failure cannot skip this line.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(reason, "this desktop has no systemd (systemd-run and systemctl are not on PATH)");
    // A program that cannot be started gives -1, not an exception.
    EXPECT_EQ(RunProgram({(folder.path() / "missing").string()}), -1);
}

// Stands for systemd's user manager on its own socket (XDG_RUNTIME_DIR/systemd/private): it answers the
// one connection it takes with the state it was given.
class FakeUserManager {
public:
    // Binds and listens before the thread starts, so a client may connect as soon as the
    // constructor returns, even if the thread has not reached accept yet.
    FakeUserManager(const fs::path& runtimeFolder, std::string state) : state_(std::move(state)) {
        fs::create_directories(runtimeFolder / "systemd");
        const std::string path = (runtimeFolder / "systemd" / "private").string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds, and the zeroed struct supplies the
        // end of the string. The length check below matters because a path cut short would name a
        // different socket.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool listening = listener_ >= 0 && path.size() < sizeof(address.sun_path) &&
                               bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                               listen(listener_, 1) == 0;
        EXPECT_TRUE(listening) << path;
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeUserManager() {
        // Closing the descriptor alone would not wake a thread blocked in accept; shutting the
        // socket down does. The join comes before the close, so the number cannot be reused while
        // the thread still needs it.
        shutdown(listener_, SHUT_RDWR);  // ends a wait for a connection that never came
        thread_.join();
        close(listener_);
    }

private:
    // Called by sd-bus whenever the property is read. The self pointer is the one handed over with
    // the table, and the state never changes after construction, so reading it on the server
    // thread needs no lock.
    static int SystemState(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                           sd_bus_error*) {
        return sd_bus_message_append(reply, "s", static_cast<FakeUserManager*>(self)->state_.c_str());
    }

    void Serve() {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        // Static because the bus keeps a pointer to the table instead of copying it.
        static const sd_bus_vtable kManager[] = {SD_BUS_VTABLE_START(0),
                                                 SD_BUS_PROPERTY("SystemState", "s", SystemState, 0, 0),
                                                 SD_BUS_VTABLE_END};
        sd_bus* bus = nullptr;
        sd_id128_t id{};
        sd_id128_randomize(&id);
        // The order counts: the connection, the server role and the object must all be in place
        // before the bus starts, since it may be asked right away. The first step that fails ends
        // the chain.
        if (sd_bus_new(&bus) < 0 || sd_bus_set_fd(bus, connection, connection) < 0 ||
            sd_bus_set_server(bus, 1, id) < 0 ||
            sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/systemd1", "org.freedesktop.systemd1.Manager",
                                     kManager, this) < 0 ||
            sd_bus_start(bus) < 0) {
            ADD_FAILURE() << "the stand-in manager could not start";
            sd_bus_unref(bus);
            close(connection);
            return;
        }
        // Until the game hangs up (or two quiet seconds pass).
        for (;;) {
            // A positive result means that something was handled and more may be queued, so the
            // loop goes round again without waiting. Only at 0 does it wait, for up to 2,000,000
            // microseconds, and silence or an error ends it.
            const int processed = sd_bus_process(bus, nullptr);
            if (processed < 0) break;
            if (processed == 0 && sd_bus_wait(bus, 2'000'000) <= 0) break;
        }
        sd_bus_flush_close_unref(bus);
    }

    std::string state_;
    int listener_ = -1;
    std::thread thread_;
};

// Sets environment variables for one scope and puts them back after it.
class Environment {
public:
    // Without a value the variable is removed. Each call saves what it found, so a name set
    // several times has several entries.
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
    }
    ~Environment() {
        // Goes backwards so that the oldest entry of a name is put back last. If X was 1 and then
        // set to 2 and 3, the saved values are 1 and 2; going forwards would leave X at 2.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1); else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The poster is made only while systemd's user manager says it runs; the game asks it itself, so the
// stand-in programs on PATH are never asked.
TEST_F(SdkTest, TheDesktopPosterPostsOnlyWhileTheUserManagerRuns) {
    const TempFolder folder;
    const fs::path programs = folder.path() / "bin";
    fs::create_directories(programs);
    for (const char* name : {"systemd-run", "systemctl", "notify-send"}) {
        // Each of these programs would claim that systemd is running. If the game asked them, the
        // offline and stopping cases would wrongly get a poster and the test would fail.
        std::ofstream(programs / name) << "#!/bin/sh\necho running\n";
        fs::permissions(programs / name, fs::perms::owner_all);
    }
    // Declared after the folder, so the variables are restored before the folder they point into
    // is deleted.
    Environment environment;
    environment.Set("PATH", programs.string());
    // Points at a socket that does not exist, so the test cannot reach the session bus of the
    // machine it runs on and get an answer from there.
    environment.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder.path() / "no-bus").string());

    struct Case {
        const char* state;
        bool posts;
    };
    for (const Case& test : {Case{"running", true}, Case{"degraded", true}, Case{"starting", true},
                             Case{"offline", false}, Case{"stopping", false}}) {
        // A folder for each state, because bind fails when the socket file of an earlier case is
        // still there.
        const fs::path runtime = folder.path() / test.state;
        environment.Set("XDG_RUNTIME_DIR", runtime.string());
        // Must be listening before the poster is asked for. It ends with each round of the loop,
        // which joins its thread.
        const FakeUserManager manager(runtime, test.state);
        std::string reason;
        const auto poster = NotificationPlugin::DesktopPoster("game", reason);
        EXPECT_EQ(poster != nullptr, test.posts) << test.state << ": " << reason;
        if (!test.posts) {
            EXPECT_EQ(reason, std::string("the systemd user manager is not running (it says \"") + test.state + "\")");
        }
    }

    // No manager's socket and no user bus to ask: said, not waited for.
    environment.Set("XDG_RUNTIME_DIR", (folder.path() / "empty").string());
    std::string reason;
    EXPECT_EQ(NotificationPlugin::DesktopPoster("game", reason), nullptr);
    // Checks only the beginning of the text, because the reason after the colon comes from the
    // system and may differ.
    EXPECT_EQ(reason.rfind("the systemd user manager is not running (cannot reach it: ", 0), 0u) << reason;
}

}  // namespace
}  // namespace engine::sdk
