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

// Calls found(start, end) with where each line of lines that the card list
// shows starts and ends, while it returns true. Only a "[" can start a
// header and a CR ends it: both are seen in one look at each block, and a
// header's end is found in the block after its own without a branch.
template <typename Found>
[[gnu::always_inline]] inline void ForEachHeader(BlockWidth width, std::string_view lines,
                                                 const Found& found)
{
    constexpr WantedBytes Wanted = {CardStart, CarriageReturn};
    const char* data = lines.data();
    const char* end = data + lines.size();
    for (MarkedBlocks blocks(width, data, lines.size(), Wanted); blocks.next();) {
        const char* block = data + blocks.at();
        const std::uint64_t crs = blocks.marks().of[1];
        // Nearly every "[" starts a line, so the bytes before each one are
        // looked at rather than every line end of the block.
        for (std::uint64_t each = blocks.marks().of[0]; each != 0; each &= each - 1) {
            const int start = LowestBit(each);
            const char* header = block + start;
            if (!StartsLine(lines, header))
                continue;
            // The CRs from the header's "[" on, through the next block.
            const std::uint64_t ends = crs >> start | (blocks.after().of[1] << 1) << (63 - start);
            const char* lineEnd = ends != 0 ? header + LowestBit(ends) : LineEndFrom(header, end);
            if (!found(header, lineEnd))
                return;
        }
    }
}

} // namespace

void ListHeaders(std::string_view lines, PackedTexts& headers, BlockWidth width)
{
    ScanAt(
        width, [&](auto scanWidth) __attribute__((always_inline)) {
            ForEachHeader(scanWidth, lines, [&](const char* start, const char* end) {
                headers.append({start, static_cast<std::size_t>(end - start)},
                               lines.data() + lines.size());
                return true;
            });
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
        ForEachHeader(width, lines, [&](const char* start, const char* end) {
            if (std::string_view(start, static_cast<std::size_t>(end - start)) == target)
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
    ForEachHeader(width, lines.substr(0, before), [&](const char*, const char*) {
        ++shown;
        return true;
    });
    return found;
}

const char* FindHeaderAfter(std::string_view lines, std::size_t& skipped, BlockWidth width)
{
    const char* found = nullptr;
    ScanAt(
        width, [&](auto scanWidth) __attribute__((always_inline)) {
            ForEachHeader(scanWidth, lines, [&](const char* start, const char*) {
                if (skipped == 0)
                    found = start;
                else
                    --skipped;
                return found == nullptr;
            });
        });
    return found;
}

std::size_t LinesIn(std::string_view lines, BlockWidth width)
{
    constexpr WantedBytes Wanted = {CarriageReturn, CarriageReturn};
    std::size_t count = 0;
    for (MarkedBlocks blocks(width, lines.data(), lines.size(), Wanted); blocks.next();)
        count += static_cast<std::size_t>(BitCount(blocks.marks().of[0]));
    // Only the file's last line may lack its end.
    const bool lastHasEnd = lines.empty() || lines.back() == CarriageReturn ||
                            (lines.back() == LineFeed && lines.size() >= 2 &&
                             lines[lines.size() - 2] == CarriageReturn);
    return count + (lastHasEnd ? 0 : 1);
}
