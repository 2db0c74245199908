#include "store/scan/CardScan.h"

#include "platform/io/LineCursor.h"
#include "platform/io/PackedTexts.h"
#include "store/format/CardFileBytes.h"
#include "store/scan/ByteBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string.h>
#include <string_view>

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

// Calls found with where each line of lines that the card list shows
// starts, while it returns true. Only a "[" can start a header; the bytes
// between are skipped unread, sixty-four at a time where they can be.
// Inlined, so each width's build of a scan has its own.
template <typename Found>
[[gnu::always_inline]] inline void EachHeaderStartIn(std::string_view lines, const Found& found)
{
    const char* data = lines.data();
    const char* end = data + lines.size();
    const auto header = [&](const char* start) __attribute__((always_inline))
    {
        return !StartsLine(lines, start) || found(start);
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + BlockBytes <= lines.size(); at += BlockBytes) {
        // Nearly every "[" starts a line, so the bytes before each one are
        // looked at rather than every line end of the block.
        for (std::uint64_t starts = ByteBlock(data + at).where(CardStart); starts != 0;
             starts &= starts - 1)
            if (!header(data + at + static_cast<std::size_t>(LowestBit(starts))))
                return;
    }
#endif
    for (const char* from = data + at; from < end;) {
        const auto* start = static_cast<const char*>(std::memchr(from, CardStart, end - from));
        if (start == nullptr || !header(start))
            return;
        from = start + 1;
    }
}

// The same, built for width.
template <typename Found>
void ForEachHeaderStart(BlockWidth width, std::string_view lines, const Found& found)
{
    ScanAt(
        width, [&](auto) __attribute__((always_inline)) { EachHeaderStartIn(lines, found); });
}

} // namespace

void ListHeaders(std::string_view lines, PackedTexts& headers, BlockWidth width)
{
    const char* end = lines.data() + lines.size();
    ForEachHeaderStart(
        width, lines, [&](const char* start) __attribute__((always_inline)) {
            headers.append({start, static_cast<std::size_t>(LineEndFrom(start, end) - start)}, end);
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

const char* FindCountingHeaders(std::string_view lines, std::string_view target, std::size_t& shown,
                                BlockWidth width)
{
    const char* found = nullptr;
    // A target holding a CR is no line, though bytes across a line end may
    // hold it: FindLine finds it nowhere.
    if (IsListedHeader(target) && target.find(CarriageReturn) == std::string_view::npos) {
        // One pass: the target is one of the headers counted.
        ForEachHeaderStart(
            width, lines, [&](const char* start) __attribute__((always_inline)) {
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
    ForEachHeaderStart(
        width, lines.substr(0, before), [&](const char*) __attribute__((always_inline)) {
            ++shown;
            return true;
        });
    return found;
}

const char* FindHeaderAfter(std::string_view lines, std::size_t& skipped, BlockWidth width)
{
    const char* found = nullptr;
    ForEachHeaderStart(
        width, lines, [&](const char* start) __attribute__((always_inline)) {
            if (skipped == 0)
                found = start;
            else
                --skipped;
            return found == nullptr;
        });
    return found;
}

std::size_t LinesIn(std::string_view lines, BlockWidth width)
{
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    ScanAt(
        width, [&](auto) __attribute__((always_inline)) {
            for (; at + BlockBytes <= lines.size(); at += BlockBytes)
                count += static_cast<std::size_t>(
                    BitCount(ByteBlock(lines.data() + at).where(CarriageReturn)));
        });
#else
    static_cast<void>(width);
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
