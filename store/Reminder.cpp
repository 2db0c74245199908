#include "store/Reminder.h"

#include "store/reminder/CivilTime.h"

#include <algorithm>

namespace
{

constexpr unsigned DaysInWeek = 7;
constexpr std::int64_t MonthsInYear = 12;

// The rule's n-th time on the wall clock, at the start's hour: n days or
// weeks on, or on the start's day of the month, or the month's last day when
// it is shorter.
LocalTime NthTime(const LocalTime& start, Repeat repeat, std::int64_t n)
{
    LocalTime time = start;
    switch (repeat) {
    case Repeat::Never:
        break;
    case Repeat::Daily:
    case Repeat::Weekly: {
        const std::int64_t step = repeat == Repeat::Daily ? 1 : DaysInWeek;
        const LocalTime date =
            CivilFromDays(DaysFromCivil(start.year, start.month, start.day) + n * step);
        time.year = date.year;
        time.month = date.month;
        time.day = date.day;
        return time;
    }
    case Repeat::Monthly: {
        const std::int64_t month = start.year * MonthsInYear + (start.month - 1) + n;
        time.year = month / MonthsInYear;
        time.month = static_cast<unsigned>(month % MonthsInYear) + 1;
        break;
    }
    case Repeat::Yearly:
        time.year = start.year + n;
        break;
    }
    time.day = std::min(start.day, DaysInMonth(time.year, time.month));
    return time;
}

// How many of the rule's steps lie between two dates, at most.
std::int64_t StepsBetween(const LocalTime& from, const LocalTime& to, Repeat repeat)
{
    switch (repeat) {
    case Repeat::Daily:
    case Repeat::Weekly: {
        const std::int64_t days = DaysFromCivil(to.year, to.month, to.day) -
                                  DaysFromCivil(from.year, from.month, from.day);
        return days / (repeat == Repeat::Daily ? 1 : DaysInWeek);
    }
    case Repeat::Monthly:
        return (to.year - from.year) * MonthsInYear + to.month - from.month;
    case Repeat::Yearly:
        return to.year - from.year;
    case Repeat::Never:
        break;
    }
    return 0;
}

} // namespace

Schedule RepeatingFrom(DueTime first, Repeat repeat)
{
    return {first, repeat, LocalTimeOf(first)};
}

std::optional<DueTime> NextOccurrence(const Schedule& schedule, DueTime after)
{
    if (schedule.repeat == Repeat::Never)
        return std::nullopt;
    // Counted from a step or two before after's date, so a rule of many
    // years ago costs no more than one of last week.
    std::int64_t n = std::max<std::int64_t>(
        0, StepsBetween(schedule.start, LocalTimeOf(after), schedule.repeat) - 2);
    DueTime time = LocalMoment(NthTime(schedule.start, schedule.repeat, n));
    while (time <= after)
        time = LocalMoment(NthTime(schedule.start, schedule.repeat, ++n));
    return time;
}
