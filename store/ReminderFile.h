#pragma once

#include "Reminder.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The cards' reminders: reminders.txt in the folder that holds the card file
// (the one a link in its place leads to, so a synced folder carries both),
// one reminder a line. A line that does not parse is kept as it is and
// ignored. Nothing here reads or writes the card file. Every change reads
// the file anew first, so what another program wrote meanwhile is kept, and
// replaces it whole, as a deletion replaces the card file. Every routine
// throws InOutError when a file operation fails, and leaves the file whole.
class ReminderFile final
{
public:
    explicit ReminderFile(const std::string& cardFile);

    // Full path of the reminder file.
    const std::string& fileName() const;

    // Reads the file anew; a missing file holds no reminders. On a failure
    // the reminders read before stay.
    void read();
    // Each card's reminder, in file order: a card's first line is its
    // reminder; any later one is kept in the file but not counted.
    const std::vector<Reminder>& reminders() const;
    // The reminder of the card with this header.
    std::optional<DueTime> dueOf(std::string_view header) const;

    // Gives the card this reminder in place of any it had. A header holding
    // a CR or a Ctrl-Z, or a time outside the years 0 to 9999, is refused
    // with InOutError::RefusedText before anything is written.
    void set(const std::string& header, DueTime due);
    // Takes the card's reminder away; returns the time it had, or nothing
    // when it had none (the file is then left as it is).
    std::optional<DueTime> remove(const std::string& header);

private:
    // Reads the file and replaces it with lines; returns what the card's
    // reminder was.
    std::optional<DueTime> change(const std::string& header, const std::optional<DueTime>& due);
    void take(std::vector<std::string> lines, mode_t permissions);

    std::string fileName_;
    // Every line as read, parsed or not.
    std::vector<std::string> lines_;
    std::vector<Reminder> reminders_;
    // The mode a new file gets; a file that exists keeps its own.
    mode_t permissions_ = 0600;
};
