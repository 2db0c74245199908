#pragma once

#include <cstddef>
#include <optional>
#include <string>

// A conflict copy merged into a file, with what it takes to take the merge
// back during this run.
struct MergedCopy {
    // The file the copy was merged into.
    enum class Into { Cards, Reminders };
    Into into = Into::Cards;
    // Cards the merge added, changed (a twin counts here) and removed.
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t removed = 0;
    // Reminders the merge added, changed or removed.
    std::size_t reminders = 0;
    // Where the copy stood, and where it is kept now.
    std::string copyPath;
    std::string keptPath;
    // The file before the merge and after it, byte for byte.
    std::string before;
    std::string after;
    // The base before the merge, as BaseCards keeps it; none when there
    // was none.
    std::optional<std::string> baseBefore;
};

// What became of a conflict copy offered for merging.
enum class CopyVerdict {
    Merged,
    // Not a card or reminder file: a byte 0 before its end, longer than the
    // program takes, or not a plain file of the user's own (a link, even to
    // one, is never followed). It is left where it is.
    NotACardFile,
};
