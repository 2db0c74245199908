#include "store/scan/PlainLines.h"

#include "store/format/CardFileBytes.h"
#include "store/scan/ByteBlocks.h"

#include <cstdint>
#include <cstring>

namespace
{

// An empty line and the filler are dropped.
bool NeedsALook(char lineStart)
{
    return lineStart == CarriageReturn || lineStart == FillerLine.front();
}

// Line by line from a line start, counting on from found.
PlainLines LineByLine(std::string_view lines, PlainLines found)
{
    const char* data = lines.data();
    const std::size_t size = lines.size();
    while (found.bytes < size && !NeedsALook(data[found.bytes])) {
        const auto* cr = static_cast<const char*>(
            std::memchr(data + found.bytes, CarriageReturn, size - found.bytes));
        if (cr == nullptr || cr + 1 == data + size || cr[1] != LineFeed)
            break;
        found.bytes = static_cast<std::size_t>(cr - data) + 2;
        ++found.count;
    }
    return found;
}

#if defined(__SSE2__)

// Where in 64 bytes each of the bytes the scan looks for stands, a bit a byte.
struct ByteMasks {
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    std::uint64_t space = 0;
};

ByteMasks MasksOf(const char* bytes)
{
    const ByteBlock block(bytes);
    return {block.where(CarriageReturn), block.where(LineFeed), block.where(FillerLine.front())};
}

// Sixteen bytes at a time, four at once, while two are left after them:
// each CR, the byte after it and the first byte of the line after that are
// seen in one step. Sets stopped when a line that is not plain was met.
PlainLines InBlocks(std::string_view lines, bool& stopped)
{
    const char* data = lines.data();
    PlainLines found;
    const auto take = [&](std::size_t at, std::uint64_t crLf) {
        if (crLf != 0) {
            found.bytes = at + static_cast<std::size_t>(HighestBit(crLf)) + 2;
            found.count += static_cast<std::size_t>(BitCount(crLf));
        }
    };
    for (std::size_t at = 0; at + 66 <= lines.size(); at += 64) {
        const ByteMasks masks = MasksOf(data + at);
        const auto bitIf = [](bool set, int bit) { return std::uint64_t(set) << bit; };
        const char after = data[at + 64];
        const char afterThat = data[at + 65];
        const std::uint64_t crLf = masks.cr & ((masks.lf >> 1) | bitIf(after == LineFeed, 63));
        const std::uint64_t loneCr = masks.cr & ~crLf;
        const std::uint64_t lineStartNeedsALook = ((masks.cr | masks.space) >> 2) |
                                                  bitIf(NeedsALook(after), 62) |
                                                  bitIf(NeedsALook(afterThat), 63);
        const std::uint64_t nextNeedsALook = crLf & lineStartNeedsALook;
        const std::uint64_t stops = loneCr | nextNeedsALook;
        if (stops == 0) {
            take(at, crLf);
            continue;
        }
        // A line ended with a lone CR is not plain; a line ended with CR LF
        // is, though the one after it is not.
        const int stop = LowestBit(stops);
        const std::uint64_t plainUpTo = (loneCr >> stop & 1) != 0 ? (std::uint64_t(1) << stop) - 1
                                                                  : (std::uint64_t(2) << stop) - 1;
        take(at, crLf & plainUpTo);
        stopped = true;
        return found;
    }
    return found;
}

#endif

} // namespace

PlainLines LeadingPlainLines(std::string_view lines)
{
    if (lines.empty() || NeedsALook(lines.front()))
        return {};
#if defined(__SSE2__)
    bool stopped = false;
    const PlainLines found = InBlocks(lines, stopped);
    return stopped ? found : LineByLine(lines, found);
#else
    return LineByLine(lines, {});
#endif
}
