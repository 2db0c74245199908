#pragma once

#include "Reminder.h"

#include <optional>
#include <string>
#include <string_view>

// One line of the reminder file: the due time in UTC as
// yyyy-MM-ddTHH:mm:ssZ, a TAB, then the card's header line as its bytes
// stand in the card file.

// The line for reminder, without its line end. Only years 0 to 9999 can be
// written.
std::string ReminderLineOf(const Reminder& reminder);

// The reminder a line holds, or nothing for a line of any other form or
// one whose header could not be a card's.
std::optional<Reminder> ParseReminderLine(std::string_view line);

// Whether a due time can be written in a line.
bool IsWritableDueTime(DueTime due);
