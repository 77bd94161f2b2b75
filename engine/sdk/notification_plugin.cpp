#include "engine/sdk/notification_plugin.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/outside_input.h"

extern char** environ;

namespace engine::sdk {
namespace {

using nlohmann::json;

struct PluginState {
    std::optional<std::filesystem::path> scheduleFile;
    std::unique_ptr<ReminderPoster> poster;
    std::map<std::int32_t, ScheduledReminder> reminders;
    std::vector<PluginCall> calls;
    int appActivity = -1;
    bool saveWaiting = false;
};

PluginState& State() {
    static PluginState state;
    return state;
}

// ---- the schedule file ------------------------------------------------------------

json ToJson(const ScheduledReminder& reminder) {
    return {{"id", reminder.id},
            {"title", reminder.title},
            {"content", reminder.content},
            {"smallIcon", reminder.smallIcon},
            {"bigIcon", reminder.bigIcon},
            {"sound", reminder.sound},
            {"vibrate", reminder.vibrate},
            {"fireAt", LocalClock::FormatUtc(reminder.fireAt)},
            {"fireAtMs", reminder.fireAt.time_since_epoch().count()},
            {"hostActivityClass", reminder.hostActivityClass}};
}

// A kept reminder, or nothing when an entry is not the shape the plugin writes.
std::optional<ScheduledReminder> FromJson(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto text = [&entry](const char* key) -> const json* {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? &*found : nullptr;
    };
    const auto id = entry.find("id");
    const auto fireAt = entry.find("fireAtMs");
    const auto sound = entry.find("sound");
    const auto vibrate = entry.find("vibrate");
    if (id == entry.end() || !id->is_number_integer() || fireAt == entry.end() || !fireAt->is_number_integer() ||
        sound == entry.end() || !sound->is_boolean() || vibrate == entry.end() || !vibrate->is_boolean() ||
        !text("title") || !text("content") || !text("smallIcon") || !text("bigIcon") || !text("hostActivityClass")) {
        return std::nullopt;
    }
    const auto idValue = id->get<std::int64_t>();
    if (idValue < INT32_MIN || idValue > INT32_MAX) return std::nullopt;
    ScheduledReminder reminder;
    reminder.id = static_cast<std::int32_t>(idValue);
    reminder.title = text("title")->get<std::string>();
    reminder.content = text("content")->get<std::string>();
    reminder.smallIcon = text("smallIcon")->get<std::string>();
    reminder.bigIcon = text("bigIcon")->get<std::string>();
    reminder.sound = sound->get<bool>();
    reminder.vibrate = vibrate->get<bool>();
    reminder.fireAt = SystemMilliseconds{std::chrono::milliseconds{fireAt->get<std::int64_t>()}};
    reminder.hostActivityClass = text("hostActivityClass")->get<std::string>();
    return reminder;
}

void SaveSchedule() {
    const PluginState& state = State();
    if (!state.scheduleFile) return;
    json reminders = json::array();
    for (const auto& [id, reminder] : state.reminders) reminders.push_back(ToJson(reminder));
    const json document = {{"version", 1}, {"reminders", reminders}};
    const std::filesystem::path& file = *state.scheduleFile;
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
        out.flush();
        if (!out) {
            log::Error("notification plugin: cannot write " + temporary.string());
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) log::Error("notification plugin: cannot replace " + file.string() + ": " + error.message());
}

// What is waiting to be written, now; nothing when it was written meanwhile (a new install, the end of the run).
void SaveWaitingSchedule() {
    PluginState& state = State();
    if (!state.saveWaiting) return;
    state.saveWaiting = false;
    SaveSchedule();
}

// A launch cancels every reminder and schedules a dozen anew, one call at a time: the file is written once,
// at the start of the next frame, with all of them.
void SaveScheduleSoon() {
    PluginState& state = State();
    if (!state.scheduleFile || state.saveWaiting) return;
    state.saveWaiting = true;
    MainThread::Post(SaveWaitingSchedule);
}

void LoadSchedule() {
    PluginState& state = State();
    state.reminders.clear();
    if (!state.scheduleFile) return;
    const std::filesystem::path& file = *state.scheduleFile;
    // The plugin writes a few kilobytes; anything far larger, or not a file at all, is not its file.
    const OutsideInput::File read = OutsideInput::ReadFile(file, 1024 * 1024);
    if (read.outcome == OutsideInput::Outcome::Missing) return;
    if (!read.read()) {
        log::Warn("notification plugin: " + read.error + "; not a schedule this plugin wrote; starting empty");
        return;
    }
    std::error_code error;
    std::string problem;
    const json document = OutsideInput::ParseJson(read.text, 8, problem).value_or(json::value_t::discarded);
    const auto list = document.is_object() ? document.find("reminders") : document.end();
    bool damaged = document.is_discarded() || !document.is_object() || list == document.end() || !list->is_array();
    const SystemMilliseconds now = LocalClock::SystemNow();
    if (!damaged) {
        for (const json& entry : *list) {
            const auto reminder = FromJson(entry);
            if (!reminder) {
                damaged = true;
                continue;
            }
            if (reminder->fireAt > now) state.reminders[reminder->id] = *reminder;  // passed ones were posted
        }
    }
    if (damaged) {
        std::filesystem::path aside = file;
        aside += ".damaged";
        std::filesystem::rename(file, aside, error);
        log::Warn("notification plugin: " + file.string() + " is damaged; kept what could be read, the file is now " +
                  aside.string());
    }
}

// ---- the static calls --------------------------------------------------------------

template <typename T>
const T* Argument(std::span<const BridgeValue> arguments, std::size_t index) {
    return index < arguments.size() ? std::get_if<T>(&arguments[index]) : nullptr;
}

void Record(const char* method, std::span<const BridgeValue> arguments) {
    State().calls.push_back({method, std::vector<BridgeValue>(arguments.begin(), arguments.end())});
    log::Info(std::string("notification plugin: ") + method + PluginBridge::Describe(arguments));
}

void SetAppActivity(std::span<const BridgeValue> arguments) {
    Record("setAppActivity", arguments);
    const auto* active = Argument<std::int32_t>(arguments, 0);
    if (arguments.size() != 1 || active == nullptr) {
        log::Warn("notification plugin: setAppActivity takes one int");
        return;
    }
    State().appActivity = *active != 0 ? 1 : 0;
}

void StartNotify(std::span<const BridgeValue> arguments) {
    Record("startNotify", arguments);
    const auto* title = Argument<std::string>(arguments, 0);
    const auto* content = Argument<std::string>(arguments, 1);
    const auto* smallIcon = Argument<std::string>(arguments, 2);
    const auto* bigIcon = Argument<std::string>(arguments, 3);
    const auto* sound = Argument<std::int32_t>(arguments, 4);
    const auto* vibrate = Argument<std::int32_t>(arguments, 5);
    const auto* delay = Argument<std::int64_t>(arguments, 6);
    const auto* id = Argument<std::int32_t>(arguments, 7);
    const auto* host = Argument<std::string>(arguments, 8);
    if (arguments.size() != 9 || !title || !content || !smallIcon || !bigIcon || !sound || !vibrate || !delay || !id ||
        !host) {
        log::Warn("notification plugin: startNotify takes (title, content, small_icon, big_icon, int sound, "
                  "int vibrate, long delay, int id, host class)");
        return;
    }
    ScheduledReminder reminder{*id, *title, *content, *smallIcon, *bigIcon, *sound != 0, *vibrate != 0,
                               LocalClock::SystemNow() + std::chrono::milliseconds{*delay}, *host};
    PluginState& state = State();
    state.reminders[reminder.id] = reminder;  // the same identifier replaces the earlier one
    SaveScheduleSoon();
    if (state.poster) state.poster->Post(reminder);
}

void CancelNotify(std::span<const BridgeValue> arguments) {
    Record("cancelNotify", arguments);
    const auto* id = Argument<std::int32_t>(arguments, 0);
    if (arguments.size() != 1 || id == nullptr) {
        log::Warn("notification plugin: cancelNotify takes one int");
        return;
    }
    PluginState& state = State();
    state.reminders.erase(*id);
    SaveScheduleSoon();
    if (state.poster) state.poster->Cancel(*id);
}

void CancelAllNotify(std::span<const BridgeValue> arguments) {
    Record("cancelAllNotify", arguments);
    PluginState& state = State();
    state.reminders.clear();
    SaveScheduleSoon();
    if (state.poster) state.poster->CancelAll();
}

// ---- running programs --------------------------------------------------------------

bool IsExecutable(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
}

// A D-Bus address names its socket with every byte outside a few safe ones escaped.
std::string EscapedForBusAddress(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("-_/.\\*", c) != nullptr) {
            escaped += c;
        } else {
            escaped += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return escaped;
}

void CloseBus(sd_bus* bus) { sd_bus_flush_close_unref(bus); }
using BusPtr = std::unique_ptr<sd_bus, decltype(&CloseBus)>;

// The user manager's own socket, as `systemctl --user` reaches it; null when there is none to reach.
BusPtr ManagerSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    sd_bus* bus = nullptr;
    if (runtime == nullptr || runtime[0] != '/' || sd_bus_new(&bus) < 0) return {nullptr, CloseBus};
    BusPtr owned(bus, CloseBus);
    const std::string address = "unix:path=" + EscapedForBusAddress(std::string(runtime) + "/systemd/private");
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_start(bus) < 0) return {nullptr, CloseBus};
    return owned;
}

// What systemd's user manager says of its state ("running", "degraded", "offline", ...), asked in-process
// rather than by starting systemctl: a start of the game should not wait for another program. Its own
// socket first, then the user bus; nothing, with the reason, when neither answers within half a second.
std::optional<std::string> UserManagerState(std::string& problem) {
    BusPtr bus = ManagerSocket();
    if (!bus) {
        sd_bus* userBus = nullptr;
        if (const int failure = sd_bus_open_user(&userBus); failure < 0) {
            problem = failure == -ENOMEDIUM ? "cannot reach it: neither XDG_RUNTIME_DIR nor DBUS_SESSION_BUS_ADDRESS is set"
                                            : std::string("cannot reach it: ") + std::strerror(-failure);
            return std::nullopt;
        }
        bus.reset(userBus);
    }
    sd_bus_set_method_call_timeout(bus.get(), 500'000);
    sd_bus_error error{};  // what SD_BUS_ERROR_NULL spells as a C compound literal
    char* state = nullptr;
    const int failure = sd_bus_get_property_string(bus.get(), "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                         "org.freedesktop.systemd1.Manager", "SystemState", &error, &state);
    if (failure < 0) {
        problem = std::string("cannot ask it: ") +
                  (error.message != nullptr ? error.message : std::strerror(-failure));
        sd_bus_error_free(&error);
        return std::nullopt;
    }
    std::string answer = state;
    std::free(state);
    return answer;
}

}  // namespace

void NotificationPlugin::Install(Setup setup) {
    PluginState& state = State();
    SaveWaitingSchedule();  // into the file it was meant for
    state.poster.reset();  // an earlier poster finishes its work first
    state.scheduleFile = std::move(setup.scheduleFile);
    state.poster = std::move(setup.poster);
    state.calls.clear();
    state.appActivity = -1;
    LoadSchedule();
    PluginBridge::Unregister(kClassName);
    PluginBridge::Register(kClassName, "setAppActivity", SetAppActivity);
    PluginBridge::Register(kClassName, "startNotify", StartNotify);
    PluginBridge::Register(kClassName, "cancelNotify", CancelNotify);
    PluginBridge::Register(kClassName, "cancelAllNotify", CancelAllNotify);
    if (state.scheduleFile && !state.poster) {
        log::Warn("notification plugin: " + setup.noPosterReason + "; reminders are kept in " +
                  state.scheduleFile->string() + " but none will be posted");
    } else if (!state.poster) {
        log::Info("notification plugin: " + setup.noPosterReason + "; reminders are kept in memory only");
    } else {
        log::Info("notification plugin: reminders are posted through " + state.poster->name());
    }
}

void NotificationPlugin::Shutdown() {
    SaveWaitingSchedule();
    State().poster.reset();
}

const std::vector<PluginCall>& NotificationPlugin::Calls() { return State().calls; }

std::vector<ScheduledReminder> NotificationPlugin::Schedule() {
    std::vector<ScheduledReminder> list;
    for (const auto& [id, reminder] : State().reminders) list.push_back(reminder);
    return list;
}

int NotificationPlugin::appActivity() { return State().appActivity; }

std::string NotificationPlugin::posterName() { return State().poster ? State().poster->name() : "none"; }

std::unique_ptr<ReminderPoster> NotificationPlugin::DesktopPoster(const std::string& appName, std::string& reason) {
    const auto systemdRun = FindProgram("systemd-run");
    const auto systemctl = FindProgram("systemctl");
    if (!systemdRun || !systemctl) {
        reason = "this desktop has no systemd (systemd-run and systemctl are not on PATH)";
        return nullptr;
    }
    std::string problem;
    const std::optional<std::string> state = UserManagerState(problem);
    if (!state) {
        reason = "the systemd user manager is not running (" + problem + ")";
        return nullptr;
    }
    if (*state != "running" && *state != "degraded" && *state != "starting") {
        reason = "the systemd user manager is not running (it says \"" + *state + "\")";
        return nullptr;
    }
    const auto notifySend = FindProgram("notify-send");
    if (!notifySend) {
        reason = "notify-send is not installed (Debian package libnotify-bin)";
        return nullptr;
    }
    return std::make_unique<SystemdTimerPoster>(appName, SystemdTimerPoster::Programs{*systemdRun, *systemctl, *notifySend});
}

// ---- SystemdTimerPoster ------------------------------------------------------------

// Runs the poster's commands in order on a thread of its own: a systemd call
// takes tens of milliseconds, and a launch schedules a dozen reminders.
struct SystemdTimerPoster::Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::string>> commands;
    bool busy = false;
    bool stopping = false;
    std::thread thread;

    Worker() : thread([this] { Loop(); }) {}
    ~Worker() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();  // what was handed over still runs: a reminder is not dropped on quit
    }

    void Add(std::vector<std::string> command) {
        {
            const std::lock_guard lock(mutex);
            commands.push_back(std::move(command));
        }
        changed.notify_all();
    }

    void Drain() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return commands.empty() && !busy; });
    }

    void Loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !commands.empty(); });
            if (commands.empty()) return;
            std::vector<std::string> command = std::move(commands.front());
            commands.pop_front();
            busy = true;
            lock.unlock();
            const int code = RunProgram(command);
            if (code != 0) {
                std::string line = "notification plugin: " + command.front();
                for (std::size_t index = 1; index < command.size() && index < 4; ++index) line += " " + command[index];
                line += " ... failed (exit code " + std::to_string(code) + ")";
                MainThread::Post([line] { log::Warn(line); });
            }
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }
};

SystemdTimerPoster::SystemdTimerPoster(std::string appName, Programs programs)
    : appName_(std::move(appName)), programs_(std::move(programs)), worker_(std::make_unique<Worker>()) {}

SystemdTimerPoster::~SystemdTimerPoster() = default;

std::vector<std::string> SystemdTimerPoster::PostCommand(const ScheduledReminder& reminder) const {
    // Whole seconds, rounded up, so a reminder never fires before its time.
    const auto fireAt = std::chrono::ceil<std::chrono::seconds>(reminder.fireAt);
    std::vector<std::string> command = {programs_.systemdRun.string(),
                                        "--user",
                                        "--quiet",
                                        "--collect",
                                        "--unit=" + appName_ + "-reminder-" + std::to_string(reminder.id),
                                        "--on-calendar=" + LocalClock::FormatUtc(fireAt),
                                        "--timer-property=AccuracySec=1s",
                                        "--",
                                        programs_.notifySend.string(),
                                        "--app-name=" + appName_,
                                        "--icon=" + appName_};
    if (reminder.sound) command.push_back("--hint=string:sound-name:message-new-instant");
    // After "--" a title or text that starts with '-' is never read as an option.
    command.insert(command.end(), {"--", reminder.title, reminder.content});
    return command;
}

std::vector<std::string> SystemdTimerPoster::CancelCommand(std::int32_t id) const {
    return {programs_.systemctl.string(), "--user", "stop", appName_ + "-reminder-" + std::to_string(id) + ".timer"};
}

std::vector<std::string> SystemdTimerPoster::CancelAllCommand() const {
    return {programs_.systemctl.string(), "--user", "stop", appName_ + "-reminder-*.timer"};
}

void SystemdTimerPoster::Post(const ScheduledReminder& reminder) {
    // A timer of the same name would make systemd-run refuse the new one.
    worker_->Add(CancelCommand(reminder.id));
    worker_->Add(PostCommand(reminder));
}

void SystemdTimerPoster::Cancel(std::int32_t id) { worker_->Add(CancelCommand(id)); }

void SystemdTimerPoster::CancelAll() { worker_->Add(CancelAllCommand()); }

void SystemdTimerPoster::Drain() { worker_->Drain(); }

// ---- programs ----------------------------------------------------------------------

std::optional<std::filesystem::path> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (IsExecutable(candidate)) return candidate;
    }
    return std::nullopt;
}

int RunProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace engine::sdk
