#pragma once

#include <chrono>
#include <cstdint>

// The times a reminder is told at, as plain values: the front door shows
// them, and the calendar and the reminder file's lines are counted in them.

// A moment on the wall clock, to the second.
using DueTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// How often a reminder comes back after its first time.
enum class Repeat { Never, Daily, Weekly, Monthly, Yearly };

// A date and time as the clock on the wall where the user is shows it, with
// no time zone: a repeating reminder keeps its hour through daylight saving.
struct LocalTime {
    std::int64_t year = 0;
    unsigned month = 1; // 1 to 12
    unsigned day = 1;   // 1 to 31
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;

    bool operator==(const LocalTime& other) const
    {
        return year == other.year && month == other.month && day == other.day &&
               hour == other.hour && minute == other.minute && second == other.second;
    }
};

// When a card is told: the time it is due next, and for one that repeats, the
// rule's first time on the wall clock, which names the day of the month and
// the hour that every later time keeps.
struct Schedule {
    DueTime due;
    Repeat repeat = Repeat::Never;
    // Only for a repeating one.
    LocalTime start;

    bool operator==(const Schedule& other) const
    {
        return due == other.due && repeat == other.repeat &&
               (repeat == Repeat::Never || start == other.start);
    }
    bool operator!=(const Schedule& other) const { return !(*this == other); }
};

// A reminder told once, at due.
inline Schedule Once(DueTime due)
{
    return {due, Repeat::Never, {}};
}
