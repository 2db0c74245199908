#pragma once

#include "store/merge/ThreeWayMerge.h"

#include <optional>
#include <string_view>

// The reminder file merged line by line against the base both computers
// grew from. A card's reminder is its line: one a computer set, moved on or
// removed alone is taken as that computer left it; one both changed keeps
// the one due sooner (a reminder that comes early is better than one that
// never comes), but a repeating one both told keeps the later next time. A
// line another computer added is added at the end, in its order; a line
// that cannot be read is merged as a whole line. No line is dropped for its
// card being gone from the card file. Every byte comes from one of the
// files; what a Ctrl-Z hides in the file stays after it.
Merged MergeReminderFiles(const std::optional<std::string_view>& base, std::string_view file,
                          std::string_view copy);
