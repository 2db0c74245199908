#include "store/scan/PlainLines.h"

#include "store/format/CardFileBytes.h"
#include "store/scan/ByteBlocks.h"
#include "store/scan/CardScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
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

// What sixty-four bytes hold for the lines a rewrite copies as they stand,
// a bit a byte, each at the CR of a line end: the CR LFs, the CR LFs a line
// that starts with "[" follows, and whether any line end is a lone CR or is
// followed by a line that needs a look. The two bytes after the block are
// read as well, so a CR LF at its edge is seen whole.
struct LineEnds {
    std::uint64_t crLf = 0;
    std::uint64_t headersAfter = 0;
    bool stops = false;
};

#if defined(__SSE2__)

// Inlined and unrolled, so the four parts' masks stay in registers: a
// call a block showed in a delete's profile.
[[gnu::always_inline]] inline LineEnds LineEndsAt(const char* bytes)
{
    const __m128i cr = _mm_set1_epi8(CarriageReturn);
    const __m128i lf = _mm_set1_epi8(LineFeed);
    const __m128i space = _mm_set1_epi8(FillerLine.front());
    const __m128i cardStart = _mm_set1_epi8(CardStart);
    const auto load = [&](int at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    };
    const auto bits = [](__m128i set, int part) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(set)))
               << 16 * part;
    };
    LineEnds ends;
    __m128i stops = _mm_setzero_si128();
#pragma GCC unroll 4
    for (int part = 0; part < 4; ++part) {
        const __m128i isCr = _mm_cmpeq_epi8(load(16 * part), cr);
        const __m128i lfAfter = _mm_cmpeq_epi8(load(16 * part + 1), lf);
        const __m128i next = load(16 * part + 2);
        const __m128i crLf = _mm_and_si128(isCr, lfAfter);
        const __m128i nextNeedsALook =
            _mm_or_si128(_mm_cmpeq_epi8(next, cr), _mm_cmpeq_epi8(next, space));
        stops = _mm_or_si128(stops, _mm_andnot_si128(lfAfter, isCr));
        stops = _mm_or_si128(stops, _mm_and_si128(crLf, nextNeedsALook));
        ends.crLf |= bits(crLf, part);
        ends.headersAfter |= bits(_mm_and_si128(crLf, _mm_cmpeq_epi8(next, cardStart)), part);
    }
    ends.stops = _mm_movemask_epi8(stops) != 0;
    return ends;
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Load32(const char* bytes)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// The same, thirty-two bytes a part; no lambdas, which would be built
// without AVX2.
[[gnu::target("avx2"), gnu::always_inline]] inline void AddLineEnds(const char* bytes, int half,
                                                                    LineEnds& ends, __m256i& stops)
{
    const __m256i isCr =
        _mm256_cmpeq_epi8(Load32(bytes + 32 * half), _mm256_set1_epi8(CarriageReturn));
    const __m256i lfAfter =
        _mm256_cmpeq_epi8(Load32(bytes + 32 * half + 1), _mm256_set1_epi8(LineFeed));
    const __m256i next = Load32(bytes + 32 * half + 2);
    const __m256i crLf = _mm256_and_si256(isCr, lfAfter);
    const __m256i nextNeedsALook =
        _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(CarriageReturn)),
                        _mm256_cmpeq_epi8(next, _mm256_set1_epi8(FillerLine.front())));
    stops = _mm256_or_si256(stops, _mm256_andnot_si256(lfAfter, isCr));
    stops = _mm256_or_si256(stops, _mm256_and_si256(crLf, nextNeedsALook));
    const auto shift = static_cast<unsigned>(32 * half);
    ends.crLf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(crLf)))
                 << shift;
    ends.headersAfter |=
        static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(crLf, _mm256_cmpeq_epi8(next, _mm256_set1_epi8(CardStart))))))
        << shift;
}

[[gnu::target("avx2")]] void LineEndsAvx2(const char* bytes, std::size_t count, LineEnds* ends)
{
    for (std::size_t block = 0; block < count; ++block, bytes += BlockBytes) {
        LineEnds found;
        __m256i stops = _mm256_setzero_si256();
        AddLineEnds(bytes, 0, found, stops);
        AddLineEnds(bytes, 1, found, stops);
        found.stops = _mm256_testz_si256(stops, stops) == 0;
        ends[block] = found;
    }
}

#else

void LineEndsOneByOne(const char* bytes, std::size_t count, LineEnds* ends)
{
    for (std::size_t block = 0; block < count; ++block, bytes += BlockBytes) {
        LineEnds found;
        for (std::size_t byte = 0; byte < BlockBytes; ++byte) {
            if (bytes[byte] != CarriageReturn)
                continue;
            const char next = bytes[byte + 2];
            const bool crLf = bytes[byte + 1] == LineFeed;
            found.stops |= !crLf || next == CarriageReturn || next == FillerLine.front();
            found.crLf |= static_cast<std::uint64_t>(crLf) << byte;
            found.headersAfter |= static_cast<std::uint64_t>(crLf && next == CardStart) << byte;
        }
        ends[block] = found;
    }
}

#endif

// The line ends of one block after another, made a batch of blocks at a
// time, so the choice of width costs a call a batch, not a block. Each
// block needs ten bytes after it.
template <BlockWidth Width> class LineEndsInTurn final
{
public:
    const LineEnds& at(const char* bytes, std::size_t left)
    {
        if (next_ == count_) {
            next_ = 0;
            count_ = std::min(Batch, (left - 10) / BlockBytes);
#if defined(__SSE2__)
            LineEndsAvx2(bytes, count_, batch_);
#else
            LineEndsOneByOne(bytes, count_, batch_);
#endif
        }
        return batch_[next_++];
    }

private:
    static constexpr std::size_t Batch = 32;
    LineEnds batch_[Batch];
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

#if defined(__SSE2__)
// With SSE2 a block's line ends stay in registers, made where they are
// looked at.
template <> class LineEndsInTurn<BlockWidth::Sse2> final
{
public:
    LineEnds at(const char* bytes, std::size_t) { return LineEndsAt(bytes); }
};
#endif

// Tells whether a line start may hold header by its first eight bytes,
// without a branch that depends on the file: the scan asks this for the
// first two line starts of every block.
class HeaderWord final
{
public:
    // Holds for no line start.
    HeaderWord() = default;
    explicit HeaderWord(std::string_view header)
    {
        const std::size_t first = std::min(sizeof word_, header.size());
        word_ = 0;
        std::memcpy(&word_, header.data(), first);
        std::memset(&mask_, 0xff, first);
    }
    // Needs eight bytes at start.
    bool mayStart(const char* start) const
    {
        std::uint64_t word = 0;
        std::memcpy(&word, start, sizeof word);
        return (word & mask_) == word_;
    }

private:
    // No word masked to nothing is one.
    std::uint64_t word_ = 1;
    std::uint64_t mask_ = 0;
};

// Sixty-four bytes at a time while ten are left after them, as long as
// every line ends with CR LF and none needs a look: the common file. Stops
// at the line start before the first block that is otherwise, or past the
// last block, for the lines there to be taken one by one; or at the first line that starts with "["
// for which isCard(start) holds, setting atCard. Adds to shown the lines before where it stops that
// begin with "[".
template <BlockWidth Width, typename IsCard>
[[gnu::always_inline]] inline PlainLines InBlocks(std::string_view lines, const HeaderWord& card,
                                                  const IsCard& isCard, bool& atCard,
                                                  std::size_t& shown)
{
    const char* data = lines.data();
    PlainLines plain;
    if (data[0] == CardStart && lines.size() >= 8 && card.mayStart(data) && isCard(0)) {
        atCard = true;
        return plain;
    }
    std::size_t headers = data[0] == CardStart ? 1 : 0;
    // Whether the line starting where the plain lines end is among them.
    bool headerOpen = headers != 0;
    LineEndsInTurn<Width> inTurn;
    for (std::size_t at = 0; at + BlockBytes + 10 <= lines.size(); at += BlockBytes) {
        const LineEnds ends = inTurn.at(data + at, lines.size() - at);
        if (ends.stops)
            break;
        if (ends.crLf == 0)
            continue;
        // Seldom more than two headers start in a block: those two are
        // looked at whether or not they are there, so the usual block
        // takes no branch on them.
        constexpr std::uint64_t Past = std::uint64_t(1) << 63;
        const std::uint64_t second = ends.headersAfter & (ends.headersAfter - 1);
        const auto startOf = [&](std::uint64_t headersFrom) {
            return at + static_cast<std::size_t>(LowestBit(headersFrom | Past)) + 2;
        };
        const bool mayBeCard =
            (ends.headersAfter != 0 && card.mayStart(data + startOf(ends.headersAfter))) |
            (second != 0 && card.mayStart(data + startOf(second))) | ((second & (second - 1)) != 0);
        if (mayBeCard) {
            for (std::uint64_t each = ends.headersAfter; each != 0; each &= each - 1) {
                const int end = LowestBit(each);
                const std::size_t start = at + static_cast<std::size_t>(end) + 2;
                if (isCard(start)) {
                    const std::uint64_t upTo = (std::uint64_t(2) << end) - 1;
                    atCard = true;
                    shown += headers +
                             static_cast<std::size_t>(BitCount(ends.headersAfter & (upTo >> 1)));
                    return {start,
                            plain.count + static_cast<std::size_t>(BitCount(ends.crLf & upTo))};
                }
            }
        }
        const int last = HighestBit(ends.crLf);
        plain.bytes = at + static_cast<std::size_t>(last) + 2;
        plain.count += static_cast<std::size_t>(BitCount(ends.crLf));
        headers += static_cast<std::size_t>(BitCount(ends.headersAfter));
        headerOpen = (ends.headersAfter >> last & 1) != 0;
    }
    shown += headers - (headerOpen ? 1 : 0);
    return plain;
}

} // namespace

PlainLines LeadingPlainLines(std::string_view lines, BlockWidth width)
{
    if (lines.empty() || NeedsALook(lines.front()))
        return {};
    bool atCard = false;
    std::size_t headers = 0;
    return LineByLine(lines, ScanAt(
                                 width, [&](auto scanWidth) __attribute__((always_inline)) {
                                     return InBlocks<decltype(scanWidth)::value>(
                                         lines, HeaderWord(),
                                         [](std::size_t)
                                             __attribute__((always_inline)) { return false; },
                                         atCard, headers);
                                 }));
}

PlainLines PlainLinesUpTo(std::string_view lines, std::string_view header, std::size_t& shown,
                          BlockWidth width)
{
    if (lines.empty() || NeedsALook(lines.front()))
        return {};
    // A header holding a CR is no line; the blocks would compare it across
    // a line end.
    if (IsListedHeader(header) && header.find(CarriageReturn) == std::string_view::npos) {
        bool atCard = false;
        const PlainLines found = ScanAt(
            width, [&](auto scanWidth) __attribute__((always_inline)) {
                return InBlocks<decltype(scanWidth)::value>(
                    lines, HeaderWord(header),
                    [&](std::size_t start) __attribute__((always_inline)) {
                        return IsLineAt(lines, lines.data() + start, header);
                    },
                    atCard, shown);
            });
        if (atCard)
            return found;
        // The rest, line by line, from the line start the blocks reached.
        const PlainLines plain = LineByLine(lines, found);
        const char* card = FindCountingHeaders(lines.substr(found.bytes, plain.bytes - found.bytes),
                                               header, shown, width);
        return card != nullptr
                   ? LineByLine(lines.substr(0, static_cast<std::size_t>(card - lines.data())),
                                found)
                   : plain;
    }
    const PlainLines plain = LeadingPlainLines(lines, width);
    const char* card = FindCountingHeaders(lines.substr(0, plain.bytes), header, shown, width);
    return card != nullptr
               ? LeadingPlainLines(lines.substr(0, static_cast<std::size_t>(card - lines.data())),
                                   width)
               : plain;
}
