#pragma once

#include "store/Reminder.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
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
class ReminderBase;

class ReminderFile final
{
public:
    using Visitor = std::function<void(const Schedule& when, std::string_view header)>;

    explicit ReminderFile(const std::string& cardFile);
    ~ReminderFile();

    // Full path of the reminder file.
    const std::string& fileName() const;
    // Keeps the base conflict copies of the file are merged against at
    // path: this program's writes are noted, another program's reads become
    // the base.
    void keepBaseAt(const std::string& path);

    // Reads the file anew; a missing file holds no reminders. On a failure
    // the reminders read before stay.
    void read();
    // Hands each card's reminder to visit, in file order: a card's first
    // line is its reminder; any later one is kept in the file but not counted.
    void forEach(const Visitor& visit) const;
    // The reminder of the card with this header.
    std::optional<Schedule> of(std::string_view header) const;

    // Gives the card this reminder in place of any it had. A header holding
    // a CR or a Ctrl-Z, or a time outside the years 0 to 9999, is refused
    // with InOutError::RefusedText before anything is written.
    void set(const std::string& header, const Schedule& when);
    // Takes the card's reminder away; returns what it had, or nothing when
    // it had none (the file is then left as it is).
    std::optional<Schedule> remove(const std::string& header);

private:
    // A reminder's schedule and where its header stands in headers_.
    struct Entry {
        Schedule when;
        std::uint32_t start;
        std::uint32_t length;
    };

    // Reads the file and replaces it with its lines changed; returns what
    // the card's reminder was.
    std::optional<Schedule> change(const std::string& header, const std::optional<Schedule>& when);
    // Reads every line of the file, handing each to take.
    void readLines(const std::function<void(std::string_view line)>& take);
    // Starts the reminders anew, room made for a file of this many bytes.
    void clear(std::size_t fileBytes);
    void index(std::string_view line);
    void dropLaterLinesOfACard();
    // Shows the base the file as it now stands.
    void keepBase() noexcept;
    std::string_view headerOf(const Entry& entry) const;

    std::string fileName_;
    // Every reminder's header, one after another: a few allocations for ten
    // thousand reminders, not one each.
    std::string headers_;
    std::vector<Entry> entries_;
    // The mode a new file gets; a file that exists keeps its own.
    mode_t permissions_ = 0600;
    // None unless a base is kept.
    std::unique_ptr<ReminderBase> base_;
};
