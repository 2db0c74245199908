#pragma once

#include "store/Reminder.h"

#include <optional>
#include <string>
#include <string_view>

// One line of the reminder file: the due time in UTC as
// yyyy-MM-ddTHH:mm:ssZ, a TAB, then the card's header line as its bytes
// stand in the card file.

// What a line holds: the due time, and the header as it stands in the line.
struct ReminderLineParts {
    DueTime due;
    std::string_view header;
};

// The line for a reminder, without its line end. Only years 0 to 9999 can be
// written.
std::string ReminderLineOf(DueTime due, std::string_view header);

// What a line holds, or nothing for a line of any other form or one whose
// header could not be a card's.
std::optional<ReminderLineParts> ParseReminderLine(std::string_view line);

// Whether a due time can be written in a line.
bool IsWritableDueTime(DueTime due);
