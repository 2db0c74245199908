#pragma once

#include "store/reminder/Schedule.h"

#include <optional>
#include <string>

// A card's reminder, the card named by its header line's bytes.
struct Reminder {
    Schedule when;
    std::string header;

    bool operator==(const Reminder& other) const
    {
        return when == other.when && header == other.header;
    }
};

// A reminder first due at first that comes back as repeat says, each time at
// first's hour on the wall clock where the user is now.
Schedule RepeatingFrom(DueTime first, Repeat repeat);
// The first time of the rule strictly after after; for one that does not
// repeat, nothing.
std::optional<DueTime> NextOccurrence(const Schedule& schedule, DueTime after);
