// Stand-in for the native local-notification plugin of the phone. It takes
// the plugin's static calls through the bridge ("setAppActivity",
// "startNotify", "cancelNotify", "cancelAllNotify"), keeps its schedule in a
// file (the profile folder's notifications.json, so the next launch finds
// it), and hands each reminder to a poster that makes the desktop show it at
// its time, also when the game is closed. Where the desktop offers no such
// way the schedule is still kept and the log says why nothing will be posted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/os/local_clock.h"
#include "engine/os/plugin_bridge.h"

namespace engine::sdk {

/// One reminder the plugin holds, under its identifier.
struct ScheduledReminder {
    std::int32_t id = 0;
    std::string title;
    std::string content;
    std::string smallIcon;
    std::string bigIcon;
    bool sound = false;
    bool vibrate = false;
    /// When it is to be shown (UTC).
    SystemMilliseconds fireAt{};
    std::string hostActivityClass;
};

/// One static call that reached the plugin, as it arrived.
struct PluginCall {
    std::string method;
    std::vector<BridgeValue> arguments;
};

/// Makes the desktop show reminders at their time. Implementations may work
/// on a thread of their own, but report back on the main thread.
class ReminderPoster {
public:
    virtual ~ReminderPoster() = default;
    /// "systemd-timer", for logs and dumps.
    virtual std::string name() const = 0;
    virtual void Post(const ScheduledReminder& reminder) = 0;
    virtual void Cancel(std::int32_t id) = 0;
    virtual void CancelAll() = 0;
};

class NotificationPlugin {
public:
    /// The class name the plugin answers to on the bridge.
    static constexpr const char* kClassName = "engine.sdk.LocalNotificationPlugin";

    struct Setup {
        /// Where the schedule is kept; none keeps it in memory (tests, scripts).
        std::optional<std::filesystem::path> scheduleFile;
        /// Who shows the reminders; none posts nothing.
        std::unique_ptr<ReminderPoster> poster;
        /// Why there is no poster, for the log line.
        std::string noPosterReason = "no way to post reminders was set up";
    };

    /// Registers the plugin's class on the bridge, replacing an earlier install, and reads the kept schedule
    /// (reminders whose time has passed are dropped; a damaged file is set aside and logged).
    static void Install(Setup setup);
    /// Lets the poster finish what it was handed (at the end of a run).
    static void Shutdown();
    /// Every call that reached the plugin since Install, oldest first.
    static const std::vector<PluginCall>& Calls();
    /// The reminders waiting, in identifier order.
    static std::vector<ScheduledReminder> Schedule();
    /// The last activity state the app reported (1 active, 0 paused); -1 before any.
    static int appActivity();
    /// The poster's name, or "none".
    static std::string posterName();

    /// The desktop's way, when there is one: a user timer of systemd per reminder, running notify-send.
    /// Without one, nothing, and `reason` says why.
    static std::unique_ptr<ReminderPoster> DesktopPoster(const std::string& appName, std::string& reason);
};

/// Posts through systemd's user manager: one transient timer per reminder, named `<appName>-reminder-<id>`,
/// whose service runs notify-send. The programs are found by the caller (tests pass stand-ins).
class SystemdTimerPoster final : public ReminderPoster {
public:
    struct Programs {
        std::filesystem::path systemdRun;
        std::filesystem::path systemctl;
        std::filesystem::path notifySend;
    };
    SystemdTimerPoster(std::string appName, Programs programs);
    ~SystemdTimerPoster() override;

    std::string name() const override { return "systemd-timer"; }
    void Post(const ScheduledReminder& reminder) override;
    void Cancel(std::int32_t id) override;
    void CancelAll() override;
    /// Waits until every command handed to the worker has run (tests).
    void Drain();

    /// The argument lists it runs, for a reminder and for cancelling one (tests read them).
    std::vector<std::string> PostCommand(const ScheduledReminder& reminder) const;
    std::vector<std::string> CancelCommand(std::int32_t id) const;
    std::vector<std::string> CancelAllCommand() const;

private:
    struct Worker;
    std::string appName_;
    Programs programs_;
    std::unique_ptr<Worker> worker_;
};

/// The first executable called `name` on $PATH.
std::optional<std::filesystem::path> FindProgram(const std::string& name);
/// Runs `arguments` (the program first) without a shell, its output discarded; the exit code, -1 if it could
/// not start.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace engine::sdk
