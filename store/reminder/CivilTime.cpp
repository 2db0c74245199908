/*
 * Converts between calendar dates, day counts and moments in seconds. DaysFromCivil and
 * CivilFromDays undo each other in plain integer arithmetic, and the UTC pair only adds the time
 * of day to them. The local pair asks the C library for the time zone instead, and falls back on
 * the UTC pair when the library fails.
 */
#include "store/reminder/CivilTime.h"

#include <array>
#include <cerrno>
#include <ctime>

namespace
{

bool IsLeapYear(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr std::int64_t TmYearBase = 1900;

} // namespace

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, so a leap day is the last day of its year and shifts no later
    // month. 1970-01-01 becomes year 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra
    // 135080; 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2 ? 1 : 0;
    // Division rounds toward zero, so negative years are moved down first: -1 gives era -1 and
    // yearOfEra 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

LocalTime CivilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    // The corrections take out leap days before the division by 365: day 1460, the leap day
    // closing year 3, gives 1459 / 365 = 3 rather than 4.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    LocalTime date;
    date.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    date.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    date.year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

unsigned DaysInMonth(std::int64_t year, unsigned month)
{
    constexpr std::array<unsigned, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, since it indexes the table unchecked.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

LocalTime UtcTimeOf(DueTime time)
{
    const auto sinceEpoch = time.time_since_epoch();
    // Rounding down keeps secondsOfDay within 0 to 86399 before 1970 too: -1 second is day -1 at
    // 23:59:59.
    const Days days = std::chrono::floor<Days>(sinceEpoch);
    const auto secondsOfDay = static_cast<unsigned>((sinceEpoch - days).count());
    LocalTime utc = CivilFromDays(days.count());
    utc.hour = secondsOfDay / 3600;
    utc.minute = secondsOfDay / 60 % 60;
    utc.second = secondsOfDay % 60;
    return utc;
}

DueTime UtcMoment(const LocalTime& time)
{
    return DueTime(Days(DaysFromCivil(time.year, time.month, time.day))) +
           std::chrono::hours(time.hour) + std::chrono::minutes(time.minute) +
           std::chrono::seconds(time.second);
}

LocalTime LocalTimeOf(DueTime time)
{
    const std::time_t seconds = time.time_since_epoch().count();
    std::tm local = {};
    if (localtime_r(&seconds, &local) == nullptr)
        return UtcTimeOf(time);
    return {local.tm_year + TmYearBase,           static_cast<unsigned>(local.tm_mon + 1),
            static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
            static_cast<unsigned>(local.tm_min),  static_cast<unsigned>(local.tm_sec)};
}

DueTime LocalMoment(const LocalTime& time)
{
    std::tm local = {};
    local.tm_year = static_cast<int>(time.year - TmYearBase);
    local.tm_mon = static_cast<int>(time.month) - 1;
    local.tm_mday = static_cast<int>(time.day);
    local.tm_hour = static_cast<int>(time.hour);
    local.tm_min = static_cast<int>(time.minute);
    local.tm_sec = static_cast<int>(time.second);
    // Whether daylight saving is on then is the library's to find out.
    local.tm_isdst = -1;
    // -1 is also the valid moment 1969-12-31T23:59:59Z, so only errno tells a failure from it, and
    // an old value must not linger.
    errno = 0;
    const std::time_t seconds = std::mktime(&local);
    // Only a year the library cannot count in fails: taken as UTC.
    if (seconds == static_cast<std::time_t>(-1) && errno != 0)
        return UtcMoment(time);
    return DueTime(std::chrono::seconds(seconds));
}
