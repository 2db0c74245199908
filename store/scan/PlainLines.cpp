#include "store/scan/PlainLines.h"

#include "store/format/CardFileBytes.h"
#include "store/scan/ByteBlocks.h"
#include "store/scan/CardScan.h"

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
    std::uint64_t cardStart = 0;
};

ByteMasks MasksOf(const char* bytes)
{
    const ByteBlock block(bytes);
    return {block.where(CarriageReturn), block.where(LineFeed), block.where(FillerLine.front()),
            block.where(CardStart)};
}

// Sixteen bytes at a time, four at once, while two are left after them:
// each CR, the byte after it and the first byte of the line after that are
// seen in one step. Sets stopped when a line that is not plain was met.
// Each plain line that starts with "[" goes to atHeader(start) once its
// end is found; when that returns true, the scan stops there, as at a line
// that is not plain.
template <typename AtHeader>
PlainLines InBlocks(std::string_view lines, bool& stopped, const AtHeader& atHeader)
{
    const char* data = lines.data();
    PlainLines found;
    // The line that starts where the plain lines found so far end begins
    // with "[": it goes to atHeader once its end is found.
    bool headerOpen = data[0] == CardStart;
    const auto bitIf = [](bool set, int bit) { return std::uint64_t(set) << bit; };
    // Takes the lines that end at the CRs of crLf; headersAfter holds those
    // of them a header follows.
    const auto take = [&](std::size_t at, std::uint64_t crLf, std::uint64_t headersAfter) {
        if (crLf == 0)
            return false;
        if (headerOpen && atHeader(found.bytes))
            return true;
        const int last = HighestBit(crLf);
        // Each header but the one after the last line end has its line here.
        for (std::uint64_t headers = headersAfter & ~(std::uint64_t(1) << last); headers != 0;
             headers &= headers - 1) {
            const int end = LowestBit(headers);
            if (atHeader(at + static_cast<std::size_t>(end) + 2)) {
                const std::uint64_t upTo = (std::uint64_t(2) << end) - 1;
                found = {at + static_cast<std::size_t>(end) + 2,
                         found.count + static_cast<std::size_t>(BitCount(crLf & upTo))};
                return true;
            }
        }
        found.bytes = at + static_cast<std::size_t>(last) + 2;
        found.count += static_cast<std::size_t>(BitCount(crLf));
        headerOpen = (headersAfter >> last & 1) != 0;
        return false;
    };
    for (std::size_t at = 0; at + 66 <= lines.size(); at += 64) {
        const ByteMasks masks = MasksOf(data + at);
        const char after = data[at + 64];
        const char afterThat = data[at + 65];
        const std::uint64_t crLf = masks.cr & ((masks.lf >> 1) | bitIf(after == LineFeed, 63));
        const std::uint64_t loneCr = masks.cr & ~crLf;
        const std::uint64_t lineStartNeedsALook = ((masks.cr | masks.space) >> 2) |
                                                  bitIf(NeedsALook(after), 62) |
                                                  bitIf(NeedsALook(afterThat), 63);
        const std::uint64_t headerAfter = (masks.cardStart >> 2) | bitIf(after == CardStart, 62) |
                                          bitIf(afterThat == CardStart, 63);
        const std::uint64_t nextNeedsALook = crLf & lineStartNeedsALook;
        const std::uint64_t stops = loneCr | nextNeedsALook;
        if (stops == 0) {
            if (take(at, crLf, crLf & headerAfter)) {
                stopped = true;
                return found;
            }
            continue;
        }
        // A line ended with a lone CR is not plain; a line ended with CR LF
        // is, though the one after it is not.
        const int stop = LowestBit(stops);
        const std::uint64_t plainUpTo = (loneCr >> stop & 1) != 0 ? (std::uint64_t(1) << stop) - 1
                                                                  : (std::uint64_t(2) << stop) - 1;
        take(at, crLf & plainUpTo, crLf & plainUpTo & headerAfter);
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
    const PlainLines found = InBlocks(lines, stopped, [](std::size_t) { return false; });
    return stopped ? found : LineByLine(lines, found);
#else
    return LineByLine(lines, {});
#endif
}

PlainLines PlainLinesUpTo(std::string_view lines, std::string_view header, std::size_t& shown)
{
    if (lines.empty() || NeedsALook(lines.front()))
        return {};
#if defined(__SSE2__)
    if (IsListedHeader(header) && header.find(CarriageReturn) == std::string_view::npos) {
        bool stopped = false;
        const PlainLines found = InBlocks(lines, stopped, [&](std::size_t start) {
            if (IsLineAt(lines, lines.data() + start, header))
                return true;
            ++shown;
            return false;
        });
        if (stopped)
            return found;
        // The last bytes, line by line, from the line start the blocks
        // reached.
        const PlainLines plain = LineByLine(lines, found);
        const char* card = FindCountingHeaders(lines.substr(found.bytes, plain.bytes - found.bytes),
                                               header, shown);
        return card != nullptr
                   ? LineByLine(lines.substr(0, static_cast<std::size_t>(card - lines.data())),
                                found)
                   : plain;
    }
#endif
    const PlainLines plain = LeadingPlainLines(lines);
    const char* card = FindCountingHeaders(lines.substr(0, plain.bytes), header, shown);
    return card != nullptr
               ? LeadingPlainLines(lines.substr(0, static_cast<std::size_t>(card - lines.data())))
               : plain;
}
