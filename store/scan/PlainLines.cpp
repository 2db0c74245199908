#include "store/scan/PlainLines.h"

#include "store/format/CardFileBytes.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

int Lowest(std::uint64_t mask)
{
    return __builtin_ctzll(mask);
}

int Highest(std::uint64_t mask)
{
    return 63 - __builtin_clzll(mask);
}

// Without a popcount instruction to count on, the builtin is a call.
int Count(std::uint64_t mask)
{
    mask -= (mask >> 1) & 0x5555555555555555u;
    mask = (mask & 0x3333333333333333u) + ((mask >> 2) & 0x3333333333333333u);
    mask = (mask + (mask >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((mask * 0x0101010101010101u) >> 56);
}

// Where in 64 bytes each of the bytes the scan looks for stands, a bit a byte.
struct ByteMasks {
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    std::uint64_t space = 0;
};

ByteMasks MasksOf(const char* bytes)
{
    const auto load = [&](int part) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    };
    const __m128i blocks[4] = {load(0), load(1), load(2), load(3)};
    const auto where = [&](char byte) {
        const __m128i wanted = _mm_set1_epi8(byte);
        const auto part = [&](int at) {
            return static_cast<std::uint64_t>(
                       static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocks[at], wanted))))
                   << 16 * at;
        };
        return part(0) | part(1) | part(2) | part(3);
    };
    return {where(CarriageReturn), where(LineFeed), where(FillerLine.front())};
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
            found.bytes = at + static_cast<std::size_t>(Highest(crLf)) + 2;
            found.count += static_cast<std::size_t>(Count(crLf));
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
        const int stop = Lowest(stops);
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
