/*
 * Parses each line, writes its parts back for comparison, and steps a repeating schedule twice
 * from its due time. Lines the parser refuses are skipped, so a caller may pass arbitrary text.
 */
#include "tests/fuzz/ReminderLineChecks.h"

#include "store/Reminder.h"
#include "store/reminder/ReminderLine.h"

#include <cstdlib>
#include <ctime>

namespace
{

// A zone with daylight saving, so the rule meets hours skipped and repeated.
void UseZoneWithDaylightSaving()
{
    // The static's initializer runs once per process, so later calls leave the zone as the first
    // one set it.
    static const bool set = [] {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        return true;
    }();
    (void)set;
}

} // namespace

void CheckReminderLines(const std::vector<std::string>& lines,
                        void (*require)(bool holds, const char* what))
{
    UseZoneWithDaylightSaving();
    for (const std::string& line : lines) {
        const std::optional<ReminderLineParts> parts = ParseReminderLine(line);
        if (!parts)
            continue;
        const Schedule& when = parts->when;
        // The empty test comes first, since front() on an empty string is undefined.
        require(!parts->header.empty() && parts->header.front() == '[',
                "a reminder names a card's header");
        require(ReminderLineOf(when, parts->header) == line,
                "a line read is the line written for what it holds");
        require((line.front() == 'R') == (when.repeat != Repeat::Never),
                "a repeating line reads as repeating, and only it");
        if (when.repeat == Repeat::Never)
            continue;
        const std::optional<DueTime> next = NextOccurrence(when, when.due);
        require(next && *next > when.due, "a repeating reminder comes back after its time");
        // Asked from one second before the time just found, the rule must give that same time
        // again, neither skipping it nor stopping short.
        require(NextOccurrence(when, *next - std::chrono::seconds(1)) == next,
                "the rule's next time is the first after any earlier moment");
        const std::optional<DueTime> later = NextOccurrence(when, *next);
        require(later && *later > *next, "the rule's times follow one another");
    }
}
