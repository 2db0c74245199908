#include "CardScan.h"

#include "CardLines.h"
#include "HeaderLines.h"
#include "LineCursor.h"

#include <cstring>
#include <string.h>

namespace
{

const char* LineEndFrom(const char* at, const char* end)
{
    const auto* cr = static_cast<const char*>(std::memchr(at, CarriageReturn, end - at));
    return cr != nullptr ? cr : end;
}

const char* PastLineEnd(const char* lineEnd, const char* end)
{
    if (lineEnd == end)
        return end;
    ++lineEnd;
    return lineEnd < end && *lineEnd == LineFeed ? lineEnd + 1 : lineEnd;
}

// Line by line, for a target memmem cannot look for.
const char* FindLineByLine(std::string_view lines, std::string_view target)
{
    for (LineCursor cursor(lines); !cursor.atEnd();) {
        const char* start = cursor.position();
        if (cursor.next() == target)
            return start;
    }
    return nullptr;
}

// Calls found with each line of lines that the card list shows, while it
// returns true.
template <typename Found> void ForEachHeader(std::string_view lines, const Found& found)
{
    const char* end = lines.data() + lines.size();
    // Only a "[" can start a header; the bytes between are skipped unread.
    for (const char* at = lines.data(); at < end;) {
        const auto* start = static_cast<const char*>(std::memchr(at, CardStart, end - at));
        if (start == nullptr)
            return;
        at = LineEndFrom(start, end);
        if (StartsLine(lines, start) &&
            !found(std::string_view(start, static_cast<std::size_t>(at - start))))
            return;
    }
}

} // namespace

void ListHeaders(std::string_view lines, HeaderLines& headers)
{
    ForEachHeader(lines, [&](std::string_view header) {
        headers.append(header);
        return true;
    });
}

const char* FindLine(std::string_view lines, std::string_view target)
{
    // A line never holds a CR; an empty target is found only line by line.
    if (target.find(CarriageReturn) != std::string_view::npos)
        return nullptr;
    if (target.empty())
        return FindLineByLine(lines, target);
    const char* end = lines.data() + lines.size();
    for (const char* from = lines.data(); from < end;) {
        const auto* found = static_cast<const char*>(
            ::memmem(from, static_cast<std::size_t>(end - from), target.data(), target.size()));
        if (found == nullptr)
            return nullptr;
        const char* lineEnd = found + target.size();
        if (StartsLine(lines, found) && (lineEnd == end || *lineEnd == CarriageReturn))
            return found;
        from = found + 1;
    }
    return nullptr;
}

const char* PastLine(std::string_view lines, std::string_view target)
{
    const char* found = FindLine(lines, target);
    if (found == nullptr)
        return nullptr;
    return PastLineEnd(found + target.size(), lines.data() + lines.size());
}

const char* FindCountingHeaders(std::string_view lines, std::string_view target, std::size_t& shown)
{
    const char* found = nullptr;
    if (IsListedHeader(target)) {
        // One pass: the target is one of the headers counted.
        ForEachHeader(lines, [&](std::string_view header) {
            if (header == target)
                found = header.data();
            else
                ++shown;
            return found == nullptr;
        });
        return found;
    }
    found = FindLine(lines, target);
    const std::size_t before =
        found != nullptr ? static_cast<std::size_t>(found - lines.data()) : lines.size();
    ForEachHeader(lines.substr(0, before), [&](std::string_view) {
        ++shown;
        return true;
    });
    return found;
}
