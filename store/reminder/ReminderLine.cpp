/*
 * Turns a reminder's schedule and card header into one line of text and back. Writing joins fields
 * of fixed width, so reading finds each part by its offset and checks the separators there instead
 * of searching for them. ParseReminderLine picks the form by how the line opens, and a line that
 * fails a check gives nothing. IsWritableSchedule has to hold before ReminderLineOf is called,
 * which checks no years itself.
 */
#include "store/reminder/ReminderLine.h"

#include "store/format/CardFileBytes.h"
#include "store/reminder/CivilTime.h"

#include <array>

namespace
{

constexpr char Separator = '\t';
// "yyyy-MM-ddTHH:mm:ss", then "Z" for a time in UTC.
constexpr std::string_view TimePattern = "dddd-dd-ddTdd:dd:dd";
constexpr char Utc = 'Z';
constexpr std::size_t UtcLength = TimePattern.size() + 1;
constexpr std::string_view RuleOpening = "R/";
constexpr std::string_view PeriodOpening = "/P1";
// "R/" + the local time + "/P1" + the period's letter.
constexpr std::size_t RuleLength =
    RuleOpening.size() + TimePattern.size() + PeriodOpening.size() + 1;
constexpr std::int64_t LastYear = 9999;

struct Period {
    Repeat repeat;
    char letter;
};
constexpr std::array<Period, 4> Periods = {
    {{Repeat::Daily, 'D'}, {Repeat::Weekly, 'W'}, {Repeat::Monthly, 'M'}, {Repeat::Yearly, 'Y'}}};

// Checks nothing itself: ParseTime calls it only once the pattern has shown that these places hold
// digits.
unsigned Digits(std::string_view text, std::size_t at, std::size_t count)
{
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    return value;
}

// value in width decimal digits, leading zeros included.
void AppendDigits(std::string& text, std::int64_t value, std::size_t width)
{
    // Digits beyond width are lost from the front, 12345 in four becoming 2345, and a negative
    // value comes out as zeros; IsWritableSchedule rules out both for years.
    std::string digits(width, '0');
    for (std::size_t i = width; i > 0 && value > 0; --i, value /= 10)
        digits[i - 1] = static_cast<char>('0' + value % 10);
    text += digits;
}

// The time at the text's start as the pattern spells it, or nothing.
std::optional<LocalTime> ParseTime(std::string_view text)
{
    // Text after the pattern is left for the caller to judge, so the rest of a line can be passed
    // whole.
    if (text.size() < TimePattern.size())
        return std::nullopt;
    for (std::size_t i = 0; i < TimePattern.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (TimePattern[i] == 'd' ? !digit : text[i] != TimePattern[i])
            return std::nullopt;
    }
    const LocalTime time{Digits(text, 0, 4),  Digits(text, 5, 2),  Digits(text, 8, 2),
                         Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
    // The month is tested before DaysInMonth uses it as an index. 2023-02-29 fails here, as does a
    // second of 60.
    if (time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > DaysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59 ||
        time.second > 59)
        return std::nullopt;
    return time;
}

std::optional<DueTime> ParseUtcTime(std::string_view text)
{
    const std::optional<LocalTime> time = ParseTime(text);
    if (!time || text.size() < UtcLength || text[TimePattern.size()] != Utc)
        return std::nullopt;
    return UtcMoment(*time);
}

void AppendTime(std::string& line, const LocalTime& time)
{
    AppendDigits(line, time.year, 4);
    line += '-';
    AppendDigits(line, time.month, 2);
    line += '-';
    AppendDigits(line, time.day, 2);
    line += 'T';
    AppendDigits(line, time.hour, 2);
    line += ':';
    AppendDigits(line, time.minute, 2);
    line += ':';
    AppendDigits(line, time.second, 2);
}

// The schedule a repeating line's rule and next time give, or nothing.
std::optional<Schedule> ParseRule(std::string_view line)
{
    // The length test comes first, since the later ones index the line and substr throws past its
    // end. RuleLength is 2 + 19 + 3 + 1 = 25, so the tabs stand at 25 and 46, and the header, at
    // least one byte long, starts at 47.
    if (line.size() <= RuleLength + 1 + UtcLength || line.substr(0, 2) != RuleOpening ||
        line.substr(RuleOpening.size() + TimePattern.size(), PeriodOpening.size()) !=
            PeriodOpening ||
        line[RuleLength] != Separator || line[RuleLength + 1 + UtcLength] != Separator)
        return std::nullopt;
    const std::optional<LocalTime> start = ParseTime(line.substr(RuleOpening.size()));
    const std::optional<DueTime> due = ParseUtcTime(line.substr(RuleLength + 1));
    const char letter = line[RuleLength - 1];
    for (const Period& period : Periods) {
        if (start && due && period.letter == letter)
            return Schedule{*due, period.repeat, *start};
    }
    return std::nullopt;
}

} // namespace

bool IsWritableSchedule(const Schedule& when)
{
    const auto writable = [](std::int64_t year) { return year >= 0 && year <= LastYear; };
    // The due year is checked in UTC, as it is written: 23:00 on 9999-12-31 in a zone five hours
    // behind UTC falls in year 10000. The start is checked only for a repeating reminder, the one
    // form that writes it.
    return writable(UtcTimeOf(when.due).year) &&
           (when.repeat == Repeat::Never || writable(when.start.year));
}

std::string ReminderLineOf(const Schedule& when, std::string_view header)
{
    std::string line;
    line.reserve(RuleLength + 1 + UtcLength + 1 + header.size());
    if (when.repeat != Repeat::Never) {
        line += RuleOpening;
        AppendTime(line, when.start);
        line += PeriodOpening;
        for (const Period& period : Periods) {
            if (period.repeat == when.repeat)
                line += period.letter;
        }
        line += Separator;
    }
    AppendTime(line, UtcTimeOf(when.due));
    line += Utc;
    line += Separator;
    line += header;
    return line;
}

std::optional<ReminderLineParts> ParseReminderLine(std::string_view line)
{
    std::optional<Schedule> when;
    std::size_t headerAt = 0;
    // A time starts with a digit, so the two forms cannot be confused, and a bad rule is not tried
    // as the other form.
    if (line.substr(0, RuleOpening.size()) == RuleOpening) {
        when = ParseRule(line);
        headerAt = RuleLength + 1 + UtcLength + 1;
    } else if (line.size() > UtcLength && line[UtcLength] == Separator) {
        if (const std::optional<DueTime> due = ParseUtcTime(line))
            when = Once(*due);
        headerAt = UtcLength + 1;
    }
    if (!when)
        return std::nullopt;
    // Only a card's header names a card.
    const std::string_view header = line.substr(headerAt);
    if (!IsListedHeader(header))
        return std::nullopt;
    // header points into line, so the caller's bytes must outlive the result.
    return ReminderLineParts{*when, header};
}
