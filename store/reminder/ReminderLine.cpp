#include "store/reminder/ReminderLine.h"

#include "platform/io/CardFileBytes.h"

#include <array>
#include <cstdint>

namespace
{

using Days = std::chrono::duration<std::int64_t, std::ratio<86400>>;

constexpr char Separator = '\t';
// "yyyy-MM-ddTHH:mm:ssZ"
constexpr std::size_t TimeLength = 20;
constexpr std::string_view TimePattern = "dddd-dd-ddTdd:dd:ddZ";

struct CivilDate {
    std::int64_t year;
    unsigned month; // 1 to 12
    unsigned day;   // 1 to 31
};

// Days from 1970-01-01 in the proleptic Gregorian calendar, and back: UTC
// has no time zone to look up, so the conversion needs no library's idea of
// the local one.
std::int64_t DaysFromCivil(const CivilDate& date)
{
    const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear =
        (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

CivilDate CivilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400;
    return {year + (month <= 2 ? 1 : 0), month, day};
}

bool IsLeapYear(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

unsigned DaysInMonth(std::int64_t year, unsigned month)
{
    constexpr std::array<unsigned, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

unsigned Digits(std::string_view text, std::size_t at, std::size_t count)
{
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    return value;
}

// value in width decimal digits, leading zeros included.
void AppendDigits(std::string& text, unsigned value, std::size_t width)
{
    std::string digits(width, '0');
    for (std::size_t i = width; i > 0 && value > 0; --i, value /= 10)
        digits[i - 1] = static_cast<char>('0' + value % 10);
    text += digits;
}

// The time as the pattern spells it, or nothing.
std::optional<DueTime> ParseTime(std::string_view text)
{
    for (std::size_t i = 0; i < TimeLength; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (TimePattern[i] == 'd' ? !digit : text[i] != TimePattern[i])
            return std::nullopt;
    }
    const CivilDate date{Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)};
    const unsigned hour = Digits(text, 11, 2);
    const unsigned minute = Digits(text, 14, 2);
    const unsigned second = Digits(text, 17, 2);
    if (date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DueTime(Days(DaysFromCivil(date))) + std::chrono::hours(hour) +
           std::chrono::minutes(minute) + std::chrono::seconds(second);
}

} // namespace

bool IsWritableDueTime(DueTime due)
{
    const std::int64_t year =
        CivilFromDays(std::chrono::floor<Days>(due.time_since_epoch()).count()).year;
    return year >= 0 && year <= 9999;
}

std::string ReminderLineOf(DueTime due, std::string_view header)
{
    const auto sinceEpoch = due.time_since_epoch();
    const Days days = std::chrono::floor<Days>(sinceEpoch);
    const CivilDate date = CivilFromDays(days.count());
    const auto secondsOfDay = static_cast<unsigned>((sinceEpoch - days).count());
    std::string line;
    line.reserve(TimeLength + 1 + header.size());
    AppendDigits(line, static_cast<unsigned>(date.year), 4);
    line += '-';
    AppendDigits(line, date.month, 2);
    line += '-';
    AppendDigits(line, date.day, 2);
    line += 'T';
    AppendDigits(line, secondsOfDay / 3600, 2);
    line += ':';
    AppendDigits(line, secondsOfDay / 60 % 60, 2);
    line += ':';
    AppendDigits(line, secondsOfDay % 60, 2);
    line += 'Z';
    line += Separator;
    line += header;
    return line;
}

std::optional<ReminderLineParts> ParseReminderLine(std::string_view line)
{
    if (line.size() <= TimeLength || line[TimeLength] != Separator)
        return std::nullopt;
    // Only a card's header names a card.
    const std::string_view header = line.substr(TimeLength + 1);
    const std::optional<DueTime> due = ParseTime(line);
    if (!due || !IsListedHeader(header))
        return std::nullopt;
    return ReminderLineParts{*due, header};
}
