// Reminder notifications: what reaches the plugin for each kind of item, on a fixed clock.
#include "tests/game/game_fixture.h"

#include "engine/os/local_clock.h"
#include "engine/sdk/notification_plugin.h"
#include "services/notification_system.h"

namespace {

using namespace brickvolley::ToolsExtend;
using engine::sdk::NotificationPlugin;
using testing_support::GameTest;

// Checks which calls the notification system makes on the plugin, and with which identifiers and
// delays. The clock is fixed first, then a system is built from a list of items; activating its
// object schedules them, so all settings must be in place by then and the results can be read at
// once. Expected delays are worked out by hand from the fixed time and written as multiples of
// this hour in milliseconds. A test that needs another working system calls StartFreshRun in
// between, because a second one beside the first stays idle.
constexpr std::int64_t kHour = 3'600'000;

// The defaulted comparison covers both fields, so whole lists can be compared in one expectation,
// order included. The delay is in milliseconds.
struct Sent {
    std::int32_t id;
    std::int64_t delay;
    bool operator==(const Sent&) const = default;
};

// Each startNotify that reached the plugin: its identifier and delay.
std::vector<Sent> SentToPlugin() {
    std::vector<Sent> sent;
    for (const auto& call : NotificationPlugin::Calls()) {
        if (call.method != "startNotify") continue;
        // The plugin takes the delay at position 6 as a 64-bit value and the identifier at
        // position 7 as a 32-bit one. std::get throws on another type, so a changed argument type
        // fails the test instead of being converted.
        sent.push_back({std::get<std::int32_t>(call.arguments[7]), std::get<std::int64_t>(call.arguments[6])});
    }
    return sent;
}

// Keeps calls of all kinds, so a test can also check that clearing comes before scheduling.
std::vector<std::string> Methods() {
    std::vector<std::string> methods;
    for (const auto& call : NotificationPlugin::Calls()) methods.push_back(call.method);
    return methods;
}

// Compares whole lines, so the expected text must match the log to the letter.
bool Logged(const std::string& line) {
    const auto& lines = engine::log::Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class NotificationSystemTest : public GameTest {
protected:
    // Sets the clock, then creates a system with these items; its start-up schedules them.
    static NotificationSystem& System(std::vector<NotificationItem> items, const char* now = "2026-01-05 12:00:00",
                                      bool enabled = true) {
        // Must come before the activation below, since scheduling measures from this time. The
        // parse result is used unchecked, so `now` has to keep the form of the default value.
        engine::LocalClock::UseFixedClock(*engine::LocalClock::ParseLocal(now));
        engine::GameObject& holder = engine::GameObject::Create("NotificationSystem");
        // Adding the component to an active object could run its start-up with default fields.
        // Kept inactive, it starts at the last SetActive, with the values set here.
        holder.SetActive(false);
        auto& system = holder.AddComponent<NotificationSystem>();
        system._enableNotify = enabled;
        // The step between the identifiers of one repeated item: item 10 goes out as 10, 110 and
        // 210. Items in one list need ids that do not meet when this step is added.
        system.repeatitionID = 100;
        system.notifyItems = std::move(items);
        holder.SetActive(true);
        return system;
    }
    // Sets what the kinds of item share; the caller adds the time fields that its kind reads. Two
    // texts are offered, and no test depends on which of them is sent.
    static NotificationItem Item(std::int32_t id, NotificationType type, NotificationTimeType time) {
        NotificationItem item;
        item.id = id;
        item.title = "Come back";
        item.content = {"one", "two"};
        item.notificationType = type;
        item.notificationTimeType = time;
        return item;
    }
};

TEST_F(NotificationSystemTest, ARepeatedDelayGoesOutUnderItsIdentifiersOneHourApart) {
    NotificationItem item = Item(10, NotificationType::Repeat, NotificationTimeType::DelayTime);
    // Given in seconds, while the plugin gets milliseconds: 3600 becomes 3,600,000. The first
    // delay and the gap between repeats are both one hour here.
    item.delayTime = 3600;
    item.repeatTimes = 3;
    System({item});
    // Old reminders are cancelled before new ones start; in the other order the cancelling would
    // wipe out what was just scheduled.
    EXPECT_EQ(Methods(), (std::vector<std::string>{"setAppActivity", "cancelAllNotify", "startNotify", "startNotify",
                                                   "startNotify"}));
    EXPECT_EQ(SentToPlugin(), (std::vector<Sent>{{10, kHour}, {110, 2 * kHour}, {210, 3 * kHour}}));
    // The plugin got everything, in its order: texts, icons, sound and vibration as ints, the delay, the id, the host.
    const auto& first = NotificationPlugin::Calls()[2].arguments;
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(std::get<std::string>(first[0]), "Come back");
    // Sound that is off travels as the integer 0, not as a bool.
    EXPECT_EQ(std::get<std::int32_t>(first[4]), 0);
    EXPECT_EQ(std::get<std::string>(first[8]), "io.github.brickvolley.MainActivity");
    EXPECT_TRUE(Logged("try to create notification crossplatform"));
    EXPECT_TRUE(Logged("enable notification"));
    EXPECT_TRUE(Logged("Created notification crossplatform android"));
}

TEST_F(NotificationSystemTest, DatesAndWeekdaysCountFromTheLocalDateAndTimeOfDay) {
    // Monday 5 January 2026, 12:00.
    NotificationItem daily = Item(1, NotificationType::Repeat, NotificationTimeType::DelayDate);
    // From Monday noon, one day on at 9:00 is 24 - 3 = 21 hours away. Each repeat adds a day: 45,
    // then 69.
    daily.delayDate = 1;
    daily.exactHour = 9;
    daily.repeatTimes = 3;
    NotificationItem friday = Item(2, NotificationType::Once, NotificationTimeType::DelayDateInWeek);
    // Friday is four days after Monday and 18:00 is six hours after noon, so 4 * 24 + 6 = 102
    // hours.
    friday.dateInWeek = DayOfWeek::Friday;
    friday.exactHour = 18;
    NotificationItem mondayPassed = Item(3, NotificationType::Once, NotificationTimeType::DelayDateInWeek);
    // Zero days and 8 - 12 = -4 hours give a negative delay, which is refused and logged.
    mondayPassed.dateInWeek = DayOfWeek::Monday;
    mondayPassed.exactHour = 8;  // today, but gone: no wrap to next week
    NotificationItem sunday = Item(4, NotificationType::Repeat, NotificationTimeType::DelayDateInWeek);
    sunday.dateInWeek = DayOfWeek::Sunday;  // d = -1, wraps to six days on
    // Two hours before noon, six days on: 6 * 24 - 2 = 142 hours. A weekday item repeats by the
    // week, so the second is at 13 * 24 - 2 = 310.
    sunday.exactHour = 10;
    sunday.repeatTimes = 2;
    NotificationItem date = Item(5, NotificationType::Once, NotificationTimeType::SpecificDate);
    // The day comes first, and dots are accepted as separators. Two days on, with 25 - 12 = 13
    // hours from noon, gives 61 hours.
    date.exactDate = "07.01.2026";
    date.exactHour = 25;  // hours are added: one o'clock the next day
    NotificationItem datesRepeat = Item(6, NotificationType::Repeat, NotificationTimeType::SpecificDate);
    datesRepeat.exactDate = "07/01/2026";
    datesRepeat.repeatTimes = 3;
    System({daily, friday, mondayPassed, sunday, date, datesRepeat});
    // Item 3 is missing because its time has passed. Item 6 is missing too: a Repeat item with a
    // specific date is not sent even once, whatever its repeatTimes.
    EXPECT_EQ(SentToPlugin(), (std::vector<Sent>{{1, 21 * kHour},
                                                 {101, 45 * kHour},
                                                 {201, 69 * kHour},
                                                 {2, (4 * 24 + 6) * kHour},
                                                 {4, (6 * 24 - 2) * kHour},
                                                 {104, (13 * 24 - 2) * kHour},
                                                 {5, (2 * 24 + 13) * kHour}}));
    EXPECT_TRUE(Logged("can't start a notification with time <=0"));
}

TEST_F(NotificationSystemTest, TheWeekdayIsTheOneOfTheFixedClock) {
    // The same Wednesday item from a Saturday and from the Wednesday itself before its time.
    NotificationItem wednesday = Item(7, NotificationType::Once, NotificationTimeType::DelayDateInWeek);
    wednesday.dateInWeek = DayOfWeek::Wednesday;
    wednesday.exactHour = 20;
    System({wednesday}, "2026-12-26 20:00:00");  // Saturday
    // Wednesday minus Saturday is -3 days, which wraps to four; both times are 20:00, so no hours
    // are added.
    EXPECT_EQ(SentToPlugin(), (std::vector<Sent>{{7, 4 * 24 * kHour}}));
    // Clears the first system and the recorded plugin calls; otherwise the next system would stay
    // idle and the old call would still be listed.
    brickvolley::scenes::StartFreshRun(1);
    System({wednesday}, "2026-12-23 19:30:00");  // Wednesday
    // The same weekday with its time still ahead counts as today: half an hour, 1,800,000
    // milliseconds.
    EXPECT_EQ(SentToPlugin(), (std::vector<Sent>{{7, kHour / 2}}));
}

TEST_F(NotificationSystemTest, WhatIsRefusedOrSwitchedOff) {
    NotificationItem now = Item(1, NotificationType::Once, NotificationTimeType::DelayTime);  // delayTime 0
    NotificationItem noText = Item(2, NotificationType::Once, NotificationTimeType::DelayTime);
    noText.delayTime = 60;
    // The delay of 60 seconds is valid, so the missing text is the sole reason for the refusal.
    noText.content.clear();
    NotificationItem badDate = Item(3, NotificationType::Once, NotificationTimeType::SpecificDate);
    badDate.exactDate = "2026-01-07";
    // All three items are refused for different reasons, and each leaves its own log line: one
    // refusal does not stop the items after it.
    NotificationSystem& system = System({now, noText, badDate});
    EXPECT_TRUE(SentToPlugin().empty());
    EXPECT_TRUE(Logged("can't start a notification with time <=0"));
    EXPECT_TRUE(Logged("notification 2 has no text to show; not scheduled"));
    EXPECT_TRUE(Logged("notification 3: \"2026-01-07\" is not a day/month/year date; not scheduled"));

    // A second system does nothing at all: no notifier, so cancelling only logs.
    engine::GameObject::Create("Second").AddComponent<NotificationSystem>().CancelNotification(5);
    EXPECT_TRUE(Logged("Cancel notification"));
    // The first system keeps the instance; a later one does not take it over.
    EXPECT_EQ(NotificationSystem::instance.get(), &system);

    brickvolley::scenes::StartFreshRun(1);
    NotificationItem hourly = Item(1, NotificationType::Once, NotificationTimeType::DelayTime);
    hourly.delayTime = 3600;
    // Switched off, the system does not even send cancelAllNotify, though the item itself would be
    // valid.
    System({hourly}, "2026-01-05 12:00:00", false);
    EXPECT_EQ(Methods(), std::vector<std::string>{"setAppActivity"});  // only the activity state
}

TEST_F(NotificationSystemTest, PauseAndResumeReachThePluginAsTheActivityState) {
    System({});
    Run("minimise\n");  // the window goes to the background
    EXPECT_EQ(NotificationPlugin::appActivity(), 0);
    Run("restore\n");
    EXPECT_EQ(NotificationPlugin::appActivity(), 1);
    EXPECT_TRUE(Logged("paused is: True"));
    EXPECT_TRUE(Logged("paused is: False"));
    // The first activity call comes from start-up, the other two from pausing and resuming. There
    // is no second cancelAllNotify: coming back does not schedule again.
    EXPECT_EQ(Methods(), (std::vector<std::string>{"setAppActivity", "cancelAllNotify", "setAppActivity",
                                                   "setAppActivity"}));
}

}  // namespace
