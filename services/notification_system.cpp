/*
 * Turns each NotificationItem into a delay in milliseconds and passes it to the platform's
 * notifier. Awake lets the first system run Init, which creates the notifier, clears the old
 * schedule and walks notifyItems; SetupNotify then picks the once or the repeat path, and both end
 * in SendNotification, where delays below 1 ms are dropped. Dates and times of day are worked out
 * on the local clock. The notifier does not exist until Init has run, so the methods that use it
 * later check for it first.
 */
#include "services/notification_system.h"

#include <chrono>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/os/local_clock.h"
#include "services/c_notification_desktop.h"

namespace brickvolley::ToolsExtend {
namespace {

using namespace std::chrono;

// Today is the local date at 00:00; a target is today plus whole days plus the item's time of day.
local_time<milliseconds> Target(local_days day, const NotificationItem& item) {
    return local_time<milliseconds>{day} + hours{item.exactHour} + minutes{item.exactMinute} +
           seconds{item.exactSecond};
}

// Negative when the target has passed and zero when it is now; SendNotification turns both away.
// At 18:00, a target of 20:30 the same day gives 9,000,000.
std::int64_t DelayTo(local_time<milliseconds> target, local_time<milliseconds> now) {
    return duration_cast<milliseconds>(target - now).count();
}

// The parameter is 64-bit so that long delays survive the multiplication: 30 days are 2,592,000 s,
// and the resulting 2,592,000,000 ms no longer fit in 32 bits.
std::int64_t DelaySeconds(std::int64_t seconds) { return seconds * 1000; }

// The item's "day/month/year", the parts split by any one non-digit (the locale's date separator:
// '/', '.' or '-'), two-digit day and month, a four-digit year.
std::optional<local_days> ParseDate(const std::string& text) {
    // The length is tested first because the fixed positions used here and below exist only in a
    // ten-character text. The separator must be the same in both places: 25/12/2026 and 25.12.2026
    // are read alike, 25/12.2026 is refused.
    if (text.size() != 10 || text[2] != text[5] || (text[2] >= '0' && text[2] <= '9')) return std::nullopt;
    // Reads exactly `count` digits starting at `at`; a sign or a space among them makes the whole
    // date invalid.
    const auto number = [&text](std::size_t at, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t index = at; index < at + count; ++index) {
            if (text[index] < '0' || text[index] > '9') return std::nullopt;
            value = value * 10 + (text[index] - '0');
        }
        return value;
    };
    const auto dayValue = number(0, 2);
    const auto monthValue = number(3, 2);
    const auto yearValue = number(6, 4);
    if (!dayValue || !monthValue || !yearValue) return std::nullopt;
    const year_month_day date{year{*yearValue}, month{static_cast<unsigned>(*monthValue)},
                              day{static_cast<unsigned>(*dayValue)}};
    // Refuses days the calendar lacks. Without this test the conversion below would carry the
    // surplus into the next month and turn 30/02/2026 into 2 March.
    if (!date.ok()) return std::nullopt;
    return local_days{date};
}

// Days from today to the item's weekday, wrapped into this week or the next (0 … 6).
int DaysToWeekday(const NotificationItem& item, local_days today) {
    // c_encoding counts from Sunday = 0, as DayOfWeek does, so the two can be subtracted. On a
    // Friday (5), an item for Monday (1) gives -4, which wraps to 3; the same weekday gives 0,
    // meaning today.
    int difference = static_cast<int>(item.dateInWeek) - static_cast<int>(weekday{today}.c_encoding());
    if (difference < 0) difference += 7;
    return difference;
}

// One of the item's texts, drawn uniformly (the item has at least one).
const std::string& Draw(const NotificationItem& item) {
    // The reference points into the item's own list, so it is valid only while that list stays
    // unchanged. SetupNotify has turned away items with an empty list before this is reached.
    return item.content[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(item.content.size())))];
}

std::int32_t RepeatId(const NotificationItem& item, std::int32_t stride, int index) {
    // Multiplied and added in 64 bits so that the intermediate result cannot overflow, then
    // narrowed. With id 100 and a stride of 10 the repetitions get 100, 110, 120; the stride must
    // not be 0 if they are to differ.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(item.id) + static_cast<std::int64_t>(stride) * index);
}

}  // namespace

void NotificationSystem::Awake() {
    if (instance) return;  // a later system does nothing at all
    Init();
}

void NotificationSystem::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void NotificationSystem::Init() {
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    engine::log::Info("try to create notification crossplatform");
    // Created whether or not notifications are enabled, so pause reports and cancellations still
    // reach the notifier when the switch is off.
    notification = std::make_unique<CNotificationDesktop>();
    notification->Init();
    if (_enableNotify) {
        engine::log::Info("enable notification");
        // Must come before the setup; in the opposite order it would cancel the reminders just
        // scheduled.
        CancelAllNotification();
        SetupNewNotification();
    }
    engine::log::Info("Created notification crossplatform android");
}

void NotificationSystem::OnApplicationPause(bool paused) {
    engine::log::Info(std::string("paused is: ") + (paused ? "True" : "False"));
    if (notification) notification->NotifyPaused(paused);
}

void NotificationSystem::SendNotification(std::int32_t id, const std::string& title, const std::string& content,
                                          const std::string& small_icon, const std::string& big_icon,
                                          std::int64_t delay, bool hasSound, bool hasVibrate) {
    if (!_enableNotify) return;
    // Times already past end here: an item for 09:00 set up at 10:00 arrives with -3,600,000 and
    // is logged, not sent.
    if (delay < 1) {
        engine::log::Info("can't start a notification with time <=0");
        return;
    }
    if (notification) notification->SendNotification(id, title, content, small_icon, big_icon, delay, hasSound, hasVibrate);
    engine::log::Info("Send Notification content : " + content);
}

void NotificationSystem::CancelNotification(std::int32_t id) {
    if (notification) {
        notification->CancelNotification(id);
    } else {
        engine::log::Info("Cancel notification");
    }
}

void NotificationSystem::CancelAllNotification() {
    if (notification) notification->CancelAllNotification();
}

void NotificationSystem::SetupNewNotification() {
    if (!notification) return;
    for (const NotificationItem& item : notifyItems) SetupNotify(item);
}

void NotificationSystem::SetupNotify(const NotificationItem& item) {
    if (item.content.empty()) {
        // Each notification draws its text from the list, so an item without one cannot send any.
        engine::log::Warn("notification " + std::to_string(item.id) + " has no text to show; not scheduled");
        return;
    }
    switch (item.notificationType) {
        case NotificationType::Once: SetupNotificationPlayOnce(item); break;
        case NotificationType::Repeat: SetupNotificationPlayMultipleTime(item); break;
    }
}

void NotificationSystem::SetupNotificationPlayOnce(const NotificationItem& item) {
    // The clock is read once, so the date and the delay come from the same instant; a second
    // reading could fall on the other side of midnight.
    const local_time<milliseconds> now = engine::LocalClock::Now();
    const local_days today = floor<days>(now);
    std::int64_t delay = 0;
    switch (item.notificationTimeType) {
        case NotificationTimeType::DelayTime: delay = DelaySeconds(item.delayTime); break;
        // Set up on 3 May at 18:30, an item with delayDate 1 and 20:00 targets 4 May 20:00, which
        // is 25.5 hours or 91,800,000 ms away. A delayDate of 0 means today.
        case NotificationTimeType::DelayDate:
            delay = DelayTo(Target(today + days{item.delayDate}, item), now);
            engine::log::Info(std::to_string(delay));
            break;
        case NotificationTimeType::DelayDateInWeek:
            // On the weekday itself after the time of day, the delay is not positive: no wrap to next week.
            delay = DelayTo(Target(today + days{DaysToWeekday(item, today)}, item), now);
            break;
        case NotificationTimeType::SpecificDate: {
            const std::optional<local_days> date = ParseDate(item.exactDate);
            if (!date) {
                engine::log::Warn("notification " + std::to_string(item.id) + ": \"" + item.exactDate +
                                  "\" is not a day/month/year date; not scheduled");
                return;
            }
            delay = DelayTo(Target(*date, item), now);
            break;
        }
    }
    SendNotification(item.id, item.title, Draw(item), item.small_icon, item.big_icon, delay, item.hasSound,
                     item.hasVibrate);
}

void NotificationSystem::SetupNotificationPlayMultipleTime(const NotificationItem& item) {
    const local_time<milliseconds> now = engine::LocalClock::Now();
    const local_days today = floor<days>(now);
    // A repeatTimes of zero or less sends nothing.
    for (int index = 0; index < item.repeatTimes; ++index) {
        const std::int32_t id = RepeatId(item, repeatitionID, index);
        std::int64_t delay = 0;
        switch (item.notificationTimeType) {
            // Evenly spaced from now, the first one a full delayTime away: 3600 gives 3600, 7200
            // and 10800 seconds. The cast widens the product before it can overflow.
            case NotificationTimeType::DelayTime:
                delay = DelaySeconds(static_cast<std::int64_t>(index + 1) * item.delayTime);
                engine::log::Info(Draw(item));
                break;
            // Only the day count is multiplied and the time of day stays the same: a delayDate of
            // 3 aims at 3, 6 and 9 days from today.
            case NotificationTimeType::DelayDate:
                delay = DelayTo(Target(today + days{static_cast<std::int64_t>(item.delayDate) * (index + 1)}, item), now);
                break;
            // Set up on a Wednesday, a Friday item with three repetitions aims 2, 9 and 16 days
            // ahead. If today is the weekday and the time has passed, SendNotification drops the
            // first and the later weeks still go out.
            case NotificationTimeType::DelayDateInWeek:
                // The first candidate is this week's (or next week's) weekday, each further one a week later.
                // Every candidate is sent, the first one too.
                delay = DelayTo(Target(today + days{DaysToWeekday(item, today) + 7 * index}, item), now);
                break;
            case NotificationTimeType::SpecificDate: return;  // a date does not repeat
        }
        SendNotification(id, item.title, Draw(item), item.small_icon, item.big_icon, delay, item.hasSound,
                         item.hasVibrate);
    }
}

}  // namespace brickvolley::ToolsExtend
