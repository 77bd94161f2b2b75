// The device's date and time. A window run reads the system clock; tests and
// scripts use a fixed moment that moves on with the run's real time, so a
// headless run stays fully determined by its seed and its script.
//
// The local time is the system time shifted by the time zone's offset at that
// moment. g++ 12's standard library has the calendar types (year_month_day,
// weekday, local_days) but not the time-zone database (no current_zone or
// zoned_time), so the offset comes from the C library's localtime_r.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using LocalMilliseconds = std::chrono::local_time<std::chrono::milliseconds>;
using SystemMilliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

class LocalClock {
public:
    /// The local date and time now.
    static LocalMilliseconds Now();
    /// The system (UTC) time now.
    static SystemMilliseconds SystemNow();

    /// Reads the system clock from now on (a window run).
    static void UseSystemClock();
    /// Stands at `local` (in a zone `utcOffset` east of UTC) and moves on with the run's real time.
    static void UseFixedClock(LocalMilliseconds local, std::chrono::minutes utcOffset = std::chrono::minutes{0});
    static bool fixed();
    /// Back to the fixed default of tests and scripts: 2026-01-05 (a Monday) 12:00:00, UTC.
    static void Reset();

    /// "YYYY-MM-DD HH:MM:SS" (or with a 'T'), a valid calendar date and time of day; nothing otherwise.
    static std::optional<LocalMilliseconds> ParseLocal(std::string_view text);
    /// The moment as "YYYY-MM-DD HH:MM:SS".
    static std::string Format(LocalMilliseconds local);
    static std::string FormatUtc(SystemMilliseconds system);
};

}  // namespace engine
