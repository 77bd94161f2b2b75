/*
 * Gives local and UTC time from one of two sources: the system clock, or a fixed moment plus the
 * real time run since it was set. The choice and the moment sit in one shared state that starts
 * out fixed. Parsing and formatting do not touch that state.
 */
#include "engine/os/local_clock.h"

#include <time.h>

#include <charconv>
#include <cstdio>

#include "engine/core/time.h"

namespace engine {
namespace {

using namespace std::chrono;

struct ClockState {
    bool fixed = true;
    LocalMilliseconds fixedLocal{};
    minutes utcOffset{0};
    float realtimeAtFix = 0.0f;
};

LocalMilliseconds DefaultMoment() { return local_days{year{2026} / January / 5} + hours{12}; }

// The initialiser runs once, on first use, so the default moment is in place before anything reads
// the clock.
ClockState& State() {
    static ClockState state = [] {
        ClockState fresh;
        fresh.fixedLocal = DefaultMoment();
        return fresh;
    }();
    return state;
}

// Elapsed time in whole milliseconds, never negative: 2.5 seconds gives 2500, and a realtime below
// the stored start gives 0.
milliseconds SinceFix() {
    const float seconds = Time::realtimeSinceStartup() - State().realtimeAtFix;
    return milliseconds{static_cast<long long>(seconds > 0.0f ? seconds * 1000.0f : 0.0f)};
}

// The zone's offset east of UTC at `moment`, from the C library (see the header).
seconds SystemOffset(system_clock::time_point moment) {
    const time_t when = system_clock::to_time_t(moment);
    tm local{};
    if (localtime_r(&when, &local) == nullptr) return seconds{0};
    // Seconds east of UTC, with daylight saving included when it applies at that moment.
    return seconds{local.tm_gmtoff};
}

// Checking each character first matters because from_chars would accept a leading minus sign.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    for (std::size_t index = at; index < at + count; ++index) {
        if (text[index] < '0' || text[index] > '9') return false;
    }
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return true;
}

}  // namespace

LocalMilliseconds LocalClock::Now() {
    const ClockState& state = State();
    if (state.fixed) return state.fixedLocal + SinceFix();
    const auto now = system_clock::now();
    // Adding the offset to the UTC count and relabelling the sum as local time does the zone
    // conversion.
    return LocalMilliseconds{duration_cast<milliseconds>(now.time_since_epoch() + SystemOffset(now))};
}

SystemMilliseconds LocalClock::SystemNow() {
    const ClockState& state = State();
    // Local time minus the offset is UTC: 12:00 with an offset of 120 minutes gives 10:00.
    if (state.fixed) return SystemMilliseconds{(state.fixedLocal + SinceFix() - state.utcOffset).time_since_epoch()};
    return time_point_cast<milliseconds>(system_clock::now());
}

void LocalClock::UseSystemClock() { State().fixed = false; }

void LocalClock::UseFixedClock(LocalMilliseconds local, minutes utcOffset) {
    ClockState& state = State();
    state.fixed = true;
    state.fixedLocal = local;
    state.utcOffset = utcOffset;
    // Elapsed time counts from here, so Now starts at exactly the given moment.
    state.realtimeAtFix = Time::realtimeSinceStartup();
}

bool LocalClock::fixed() { return State().fixed; }

void LocalClock::Reset() {
    State() = ClockState{};
    State().fixedLocal = DefaultMoment();
}

std::optional<LocalMilliseconds> LocalClock::ParseLocal(std::string_view text) {
    int yearValue = 0, monthValue = 0, dayValue = 0, hourValue = 0, minuteValue = 0, secondValue = 0;
    // The length is tested first, which keeps the fixed positions after it within the text.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    if (!Digits(text, 0, 4, yearValue) || !Digits(text, 5, 2, monthValue) || !Digits(text, 8, 2, dayValue) ||
        !Digits(text, 11, 2, hourValue) || !Digits(text, 14, 2, minuteValue) || !Digits(text, 17, 2, secondValue)) {
        return std::nullopt;
    }
    const year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                              day{static_cast<unsigned>(dayValue)}};
    // ok() knows month lengths and leap years, so 2026-02-30 is refused; so are 24:00:00 and a
    // leap second written as 60.
    if (!date.ok() || hourValue > 23 || minuteValue > 59 || secondValue > 59) return std::nullopt;
    return LocalMilliseconds{local_days{date} + hours{hourValue} + minutes{minuteValue} + seconds{secondValue}};
}

std::string LocalClock::Format(LocalMilliseconds local) {
    // floor rounds towards the past, so a moment one second before the epoch falls on 1969-12-31
    // at 23:59:59. Milliseconds are dropped the same way.
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(local - day)};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return text;
}

std::string LocalClock::FormatUtc(SystemMilliseconds system) {
    // Relabels the UTC count as local time without shifting it, only so that Format accepts it.
    return Format(LocalMilliseconds{system.time_since_epoch()}) + " UTC";
}

}  // namespace engine
