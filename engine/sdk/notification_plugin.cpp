/*
 * Keeps a schedule of reminders that the game changes through static calls on the plugin bridge,
 * and passes those changes on to a poster when one is installed. Install points the shared state
 * at a file, loads the reminders still to come and registers the calls. A call is recorded first,
 * then changes the state if its arguments fit. Changes to the schedule are gathered into one file
 * write, posted to the main thread; Install and Shutdown write at once whatever still waits.
 * Nothing here locks the state, so it has to be used from one thread.
 */
#include "engine/sdk/notification_plugin.h"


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

namespace engine::sdk {
namespace {

using nlohmann::json;

struct PluginState {
    std::optional<std::filesystem::path> scheduleFile;
    std::unique_ptr<ReminderPoster> poster;
    // Keyed by identifier, so there is at most one reminder for each, and both the file and
    // Schedule list them in identifier order.
    std::map<std::int32_t, ScheduledReminder> reminders;
    std::vector<PluginCall> calls;
    // -1 until the game has called setAppActivity since the last Install, then 0 or 1.
    int appActivity = -1;
    // True from a change of the schedule until its write begins; it keeps further changes from
    // posting a second write.
    bool saveWaiting = false;
};

// Built on first use and shared by the bridge calls and the public methods.
PluginState& State() {
    static PluginState state;
    return state;
}

// ---- the schedule file ------------------------------------------------------------

json ToJson(const ScheduledReminder& reminder) {
    // The time is written twice: `fireAt` as readable UTC text and `fireAtMs` as the number that
    // FromJson reads back. Editing only the text in the file therefore changes nothing.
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
    // Gives the string under a key, or null when the key is missing or holds another type, so one
    // test covers both.
    const auto text = [&entry](const char* key) -> const json* {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? &*found : nullptr;
    };
    const auto id = entry.find("id");
    const auto fireAt = entry.find("fireAtMs");
    const auto sound = entry.find("sound");
    const auto vibrate = entry.find("vibrate");
    // All fields are checked before any is read, because `get` on a value of the wrong type would
    // throw.
    if (id == entry.end() || !id->is_number_integer() || fireAt == entry.end() || !fireAt->is_number_integer() ||
        sound == entry.end() || !sound->is_boolean() || vibrate == entry.end() || !vibrate->is_boolean() ||
        !text("title") || !text("content") || !text("smallIcon") || !text("bigIcon") || !text("hostActivityClass")) {
        return std::nullopt;
    }
    // Read as 64 bits first, so an identifier such as 2147483648 is rejected instead of wrapping
    // to a negative one that could match another reminder.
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
    // Without a file the schedule lives in memory only.
    if (!state.scheduleFile) return;
    json reminders = json::array();
    for (const auto& [id, reminder] : state.reminders) reminders.push_back(ToJson(reminder));
    const json document = {{"version", 1}, {"reminders", reminders}};
    const std::filesystem::path& file = *state.scheduleFile;
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // Titles and contents come from the caller and may hold invalid UTF-8, on which a plain
        // dump throws. The replace handler writes a substitute character instead.
        out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
        // Buffered text may fail only when it reaches the disk, so it is flushed before the stream
        // is tested. On failure the earlier schedule file stays in place.
        out.flush();
        if (!out) {
            log::Error("notification plugin: cannot write " + temporary.string());
            return;
        }
    }
    std::error_code error;
    // The stream is closed by now, and the finished file takes the old one's place in one step.
    // The error code overload reports a failure instead of throwing.
    std::filesystem::rename(temporary, file, error);
    if (error) log::Error("notification plugin: cannot replace " + file.string() + ": " + error.message());
}

// What is waiting to be written, now; nothing when it was written meanwhile (a new install, the end of the run).
void SaveWaitingSchedule() {
    PluginState& state = State();
    // A posted call can arrive after Install or Shutdown has already written the schedule; the
    // cleared flag makes it do nothing.
    if (!state.saveWaiting) return;
    state.saveWaiting = false;
    SaveSchedule();
}

// A launch cancels every reminder and schedules a dozen anew, one call at a time: the file is written once,
// at the start of the next frame, with all of them.
void SaveScheduleSoon() {
    PluginState& state = State();
    // One cancel-all followed by twelve new reminders asks for a save thirteen times, but only the
    // first request posts one. The write reads the map when it runs, so it includes the changes
    // made after posting.
    if (!state.scheduleFile || state.saveWaiting) return;
    state.saveWaiting = true;
    MainThread::Post(SaveWaitingSchedule);
}

void LoadSchedule() {
    PluginState& state = State();
    // Cleared before the early returns, so a missing or unreadable file leaves an empty schedule
    // and not the previous one.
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
    // Text that does not parse becomes a discarded value, which the shape test below reports as
    // damage.
    const json document = OutsideInput::ParseJson(read.text, 8, problem).value_or(json::value_t::discarded);
    const auto list = document.is_object() ? document.find("reminders") : document.end();
    bool damaged = document.is_discarded() || !document.is_object() || list == document.end() || !list->is_array();
    const SystemMilliseconds now = LocalClock::SystemNow();
    if (!damaged) {
        for (const json& entry : *list) {
            const auto reminder = FromJson(entry);
            if (!reminder) {
                damaged = true;
                // One bad entry marks the file as damaged, but the remaining entries are still
                // read.
                continue;
            }
            // A reminder due exactly now counts as passed. If an identifier occurs twice, the
            // later entry wins.
            if (reminder->fireAt > now) state.reminders[reminder->id] = *reminder;  // passed ones were posted
        }
    }
    if (damaged) {
        // Moved aside because the next save would otherwise replace the damaged file, and with it
        // whatever could not be read.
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
    // Null both for a missing argument and for one of another type. No conversion takes place: a
    // 32-bit integer where a 64-bit one is expected gives null.
    return index < arguments.size() ? std::get_if<T>(&arguments[index]) : nullptr;
}

void Record(const char* method, std::span<const BridgeValue> arguments) {
    // The arguments are copied, since the span only refers to the caller's values. Callers record
    // before checking, so calls with wrong arguments are listed too.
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
    // Any value other than zero is stored as 1.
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
    // The count is compared as well, so a call with extra arguments is refused even when the first
    // nine fit.
    if (arguments.size() != 9 || !title || !content || !smallIcon || !bigIcon || !sound || !vibrate || !delay || !id ||
        !host) {
        log::Warn("notification plugin: startNotify takes (title, content, small_icon, big_icon, int sound, "
                  "int vibrate, long delay, int id, host class)");
        return;
    }
    // Fields are filled by position, so this order has to follow the declaration of
    // ScheduledReminder. The delay counts in milliseconds from now: 3600000 sets the reminder one
    // hour ahead.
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
    // An unknown identifier erases nothing, yet the poster is still told to cancel it.
    state.reminders.erase(*id);
    SaveScheduleSoon();
    if (state.poster) state.poster->Cancel(*id);
}

// Arguments are recorded but not checked, so the call takes effect whatever is passed.
void CancelAllNotify(std::span<const BridgeValue> arguments) {
    Record("cancelAllNotify", arguments);
    PluginState& state = State();
    state.reminders.clear();
    SaveScheduleSoon();
    if (state.poster) state.poster->CancelAll();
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
    // Runs once the new file path is set, and before the calls are registered, so the first call
    // already finds the kept reminders.
    LoadSchedule();
    // Drops what an earlier Install registered before the four calls are added again.
    PluginBridge::Unregister(kClassName);
    PluginBridge::Register(kClassName, "setAppActivity", SetAppActivity);
    PluginBridge::Register(kClassName, "startNotify", StartNotify);
    PluginBridge::Register(kClassName, "cancelNotify", CancelNotify);
    PluginBridge::Register(kClassName, "cancelAllNotify", CancelAllNotify);
    // Keeping a file without a poster is logged as a warning, since reminders are stored but not
    // shown; memory-only use is just noted.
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
    // A save posted for the next frame might not run any more at the end of the run, so it is done
    // here. The reminders stay in memory, and Schedule still lists them afterwards.
    SaveWaitingSchedule();
    State().poster.reset();
}

const std::vector<PluginCall>& NotificationPlugin::Calls() { return State().calls; }

// Returns copies, so the list stays valid when the schedule changes later.
std::vector<ScheduledReminder> NotificationPlugin::Schedule() {
    std::vector<ScheduledReminder> list;
    for (const auto& [id, reminder] : State().reminders) list.push_back(reminder);
    return list;
}

int NotificationPlugin::appActivity() { return State().appActivity; }

std::string NotificationPlugin::posterName() { return State().poster ? State().poster->name() : "none"; }

}  // namespace engine::sdk
