#include "store/scan/CardScan.h"

#include "platform/io/LineCursor.h"
#include "platform/io/PackedTexts.h"
#include "store/format/CardFileBytes.h"
#include "store/scan/ByteBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string.h>

namespace
{

const char* LineEndFrom(const char* at, const char* end)
{
#if defined(__SSE2__)
    // A header is short: one look at the next bytes finds its end without a call.
    if (end - at >= 32)
        if (const std::uint32_t cr = Where32(at, CarriageReturn))
            return at + LowestBit(cr);
#endif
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

// The same as ForEachHeaderStart below, from at on, a memchr a header.
template <typename Found>
bool EachHeaderStartFrom(std::string_view lines, const char* at, const Found& found)
{
    const char* end = lines.data() + lines.size();
    while (at < end) {
        const auto* start = static_cast<const char*>(std::memchr(at, CardStart, end - at));
        if (start == nullptr)
            return true;
        at = start + 1;
        if (StartsLine(lines, start) && !found(start))
            return false;
    }
    return true;
}

// Calls found with where each line of lines that the card list shows
// starts, while it returns true. Only a "[" can start a header; the bytes
// between are skipped unread, sixty-four at a time where they can be.
template <typename Found> void ForEachHeaderStart(std::string_view lines, const Found& found)
{
    std::size_t at = 0;
#if defined(__SSE2__)
    const char* data = lines.data();
    for (; at + 64 <= lines.size(); at += 64) {
        // Nearly every "[" starts a line, so the bytes before each one are
        // looked at rather than every line end of the block.
        for (std::uint64_t starts = ByteBlock(data + at).where(CardStart); starts != 0;
             starts &= starts - 1) {
            const char* start = data + at + static_cast<std::size_t>(LowestBit(starts));
            if (StartsLine(lines, start) && !found(start))
                return;
        }
    }
#endif
    EachHeaderStartFrom(lines, lines.data() + at, found);
}

} // namespace

void ListHeaders(std::string_view lines, PackedTexts& headers)
{
    const char* end = lines.data() + lines.size();
    ForEachHeaderStart(lines, [&](const char* start) {
        headers.append({start, static_cast<std::size_t>(LineEndFrom(start, end) - start)});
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
    // A target holding a CR is no line, though bytes across a line end may
    // hold it: FindLine finds it nowhere.
    if (IsListedHeader(target) && target.find(CarriageReturn) == std::string_view::npos) {
        // One pass: the target is one of the headers counted.
        ForEachHeaderStart(lines, [&](const char* start) {
            if (IsLineAt(lines, start, target))
                found = start;
            else
                ++shown;
            return found == nullptr;
        });
        return found;
    }
    found = FindLine(lines, target);
    const std::size_t before =
        found != nullptr ? static_cast<std::size_t>(found - lines.data()) : lines.size();
    ForEachHeaderStart(lines.substr(0, before), [&](const char*) {
        ++shown;
        return true;
    });
    return found;
}

const char* FindHeaderAfter(std::string_view lines, std::size_t& skipped)
{
    const char* found = nullptr;
    ForEachHeaderStart(lines, [&](const char* start) {
        if (skipped == 0)
            found = start;
        else
            --skipped;
        return found == nullptr;
    });
    return found;
}

std::size_t LinesIn(std::string_view lines)
{
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 64 <= lines.size(); at += 64)
        count +=
            static_cast<std::size_t>(BitCount(ByteBlock(lines.data() + at).where(CarriageReturn)));
#endif
    for (const char *from = lines.data() + at, *end = lines.data() + lines.size();
         (from = static_cast<const char*>(std::memchr(from, CarriageReturn, end - from))) !=
         nullptr;
         ++from)
        ++count;
    // Only the file's last line may lack its end.
    const bool lastHasEnd = lines.empty() || lines.back() == CarriageReturn ||
                            (lines.back() == LineFeed && lines.size() >= 2 &&
                             lines[lines.size() - 2] == CarriageReturn);
    return count + (lastHasEnd ? 0 : 1);
}
