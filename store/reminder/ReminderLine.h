#pragma once

#include "store/reminder/Schedule.h"

#include <optional>
#include <string>
#include <string_view>

// One line of the reminder file, in one of two forms:
//   yyyy-MM-ddTHH:mm:ssZ TAB header
//     told once, at that time in UTC;
//   R/yyyy-MM-ddTHH:mm:ss/P1D TAB yyyy-MM-ddTHH:mm:ssZ TAB header
//     a repeating interval: the rule's first time on the wall clock (no
//     zone), its period (P1D, P1W, P1M or P1Y), then the next time due in
//     UTC.
// The header is the card's header line as its bytes stand in the card file.
// A program that knows only the first form reads the second as a line it
// cannot read, which it keeps and ignores, never as a reminder told once.

// What a line holds: the schedule, and the header as it stands in the line.
struct ReminderLineParts {
    Schedule when;
    std::string_view header;
};

// The line for a reminder, without its line end. Only years 0 to 9999 can be
// written.
std::string ReminderLineOf(const Schedule& when, std::string_view header);

// What a line holds, or nothing for a line of any other form or one whose
// header could not be a card's.
std::optional<ReminderLineParts> ParseReminderLine(std::string_view line);

// Whether a schedule can be written in a line.
bool IsWritableSchedule(const Schedule& when);
