#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class BaseCards;

// Merging a copy of a file that another computer changed into the file here,
// against the base both grew from: the file as this program last wrote or
// read it. Every byte comes from one of the files as it stood; nothing is
// converted.

struct MergeCounts {
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t removed = 0;
    bool any() const { return added + changed + removed > 0; }
};

struct Merged {
    std::string bytes;
    MergeCounts counts;
};

// The card file merged card by card. Compared with the base, a card the copy
// added is added at the end, in the copy's order; a card the copy deleted is
// deleted unless it changed here; a card whose body the copy changed takes
// that body in place unless it changed here too, when the copy's card
// follows this one as its twin. With no base every card of the copy the file
// lacks is added. The lines before the first card take the copy's only when
// the base shows the copy changed them and the copy holds a card. What a
// Ctrl-Z hides in the file stays after it; the copy's and the base's are
// ignored.
Merged MergeCardFiles(const std::optional<std::string_view>& base, std::string_view file,
                      std::string_view copy);
// The same against a base kept as its cards' hashes; null for none.
Merged MergeCardFiles(const BaseCards* base, std::string_view file, std::string_view copy);
