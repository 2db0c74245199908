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
const char* PastLineByLine(std::string_view lines, std::string_view target)
{
    for (LineCursor cursor(lines); !cursor.atEnd();) {
        if (cursor.next() == target)
            return cursor.position();
    }
    return nullptr;
}

} // namespace

void ListHeaders(std::string_view lines, HeaderLines& headers)
{
    const char* end = lines.data() + lines.size();
    // Only a "[" can start a header; the bytes between are skipped unread.
    for (const char* at = lines.data(); at < end;) {
        const auto* start = static_cast<const char*>(std::memchr(at, CardStart, end - at));
        if (start == nullptr)
            return;
        at = LineEndFrom(start, end);
        if (StartsLine(lines, start))
            headers.append({start, static_cast<std::size_t>(at - start)});
    }
}

const char* PastLine(std::string_view lines, std::string_view target)
{
    // A line never holds a CR; an empty target is found only line by line.
    if (target.find(CarriageReturn) != std::string_view::npos)
        return nullptr;
    if (target.empty())
        return PastLineByLine(lines, target);
    const char* end = lines.data() + lines.size();
    for (const char* from = lines.data(); from < end;) {
        const auto* found = static_cast<const char*>(
            ::memmem(from, static_cast<std::size_t>(end - from), target.data(), target.size()));
        if (found == nullptr)
            return nullptr;
        const char* lineEnd = found + target.size();
        if (StartsLine(lines, found) && (lineEnd == end || *lineEnd == CarriageReturn))
            return PastLineEnd(lineEnd, end);
        from = found + 1;
    }
    return nullptr;
}
