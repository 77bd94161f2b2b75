// The desktop's way of posting reminders: systemd user timers running notify-send, found and started
// without a shell. The page has none (notification_poster_web.cpp).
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
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"

extern char** environ;

namespace engine::sdk {
namespace {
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
