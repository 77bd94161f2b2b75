// One reminder notification as the scene describes it: its texts and icons,
// and when it fires (after a delay, on a day at a time of day, on a weekday
// or on a calendar date), once or repeated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brickvolley::ToolsExtend {

enum class NotificationType { Once = 0, Repeat = 1 };
enum class NotificationTimeType { DelayTime = 0, DelayDate = 1, DelayDateInWeek = 2, SpecificDate = 3 };
/// Sunday = 0 … Saturday = 6.
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

struct NotificationItem {
    /// Identifier (the first of a repeated item's identifiers).
    std::int32_t id = 0;
    std::string title;
    /// Body texts; each notification sent draws one at random. Must not be empty.
    std::vector<std::string> content;
    /// Icon names, passed to the plugin unchanged.
    std::string small_icon;
    std::string big_icon;
    bool hasSound = false;
    bool hasVibrate = false;
    NotificationType notificationType = NotificationType::Once;
    NotificationTimeType notificationTimeType = NotificationTimeType::DelayTime;
    /// Seconds, for DelayTime.
    std::int32_t delayTime = 0;
    /// Days, for DelayDate.
    std::int32_t delayDate = 0;
    /// The weekday, for DelayDateInWeek.
    DayOfWeek dateInWeek = DayOfWeek::Sunday;
    /// Local time of day for DelayDate, DelayDateInWeek and SpecificDate; the values are added,
    /// so 25 hours is one o'clock the next day.
    std::int32_t exactHour = 0;
    std::int32_t exactMinute = 0;
    std::int32_t exactSecond = 0;
    /// For SpecificDate: day, month and year ("25/12/2026"), two-digit day and month, a four-digit year,
    /// separated by the date separator of the device's locale.
    std::string exactDate;
    /// How many notifications a Repeat item sends.
    std::int32_t repeatTimes = 0;
};

}  // namespace brickvolley::ToolsExtend
