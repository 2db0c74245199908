#include "store/merge/KeptBody.h"

#include "platform/io/TextFileBytes.h"
#include "store/format/CardFileBytes.h"

#include <cstddef>

#include <emmintrin.h>

namespace
{

constexpr std::size_t Step = sizeof(__m128i);
constexpr char Space = FillerLine[0];

// Whether the byte at p spoils the form: a CR without its LF, or a line
// starting there that is empty or the single space. A line starts after
// every CR LF, and at 0.
bool SpoilsAt(const char* bytes, std::size_t size, std::size_t p)
{
    const bool next = p + 1 < size;
    if (bytes[p] == CarriageReturn && !(next && bytes[p + 1] == LineFeed))
        return true;
    const bool lineStart =
        p == 0 || (p >= 2 && bytes[p - 2] == CarriageReturn && bytes[p - 1] == LineFeed);
    return lineStart && (bytes[p] == CarriageReturn ||
                         (bytes[p] == Space && next && bytes[p + 1] == CarriageReturn));
}

__m128i Load(const char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

__m128i Is(__m128i bytes, char byte)
{
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
}

// SpoilsAt for the sixteen places from p on, which have two bytes before
// them and sixteen after the first.
bool SpoilsFrom(const char* p)
{
    const __m128i here = Load(p);
    const __m128i after = Load(p + 1);
    const __m128i cr = Is(here, CarriageReturn);
    const __m128i lineStart =
        _mm_and_si128(Is(Load(p - 2), CarriageReturn), Is(Load(p - 1), LineFeed));
    const __m128i spaceLine = _mm_and_si128(Is(here, Space), Is(after, CarriageReturn));
    const __m128i spoilt = _mm_or_si128(_mm_andnot_si128(Is(after, LineFeed), cr),
                                        _mm_and_si128(lineStart, _mm_or_si128(cr, spaceLine)));
    return _mm_movemask_epi8(spoilt) != 0;
}

} // namespace

bool KeptAsItStands(std::string_view body)
{
    const char* bytes = body.data();
    const std::size_t size = body.size();
    if (size == 0)
        return true;
    // The last line ends too; then the last byte, an LF, spoils nothing.
    if (size < 2 || bytes[size - 2] != CarriageReturn || bytes[size - 1] != LineFeed)
        return false;
    const std::size_t last = size - 1;
    if (size < Step + 3) {
        for (std::size_t p = 0; p < last; ++p)
            if (SpoilsAt(bytes, size, p))
                return false;
        return true;
    }
    if (SpoilsAt(bytes, size, 0) || SpoilsAt(bytes, size, 1))
        return false;
    // The last run of places ends just before the last byte, overlapping
    // the one before: a place seen twice is judged the same both times.
    const std::size_t lastRun = last - Step;
    for (std::size_t p = 2; p < lastRun; p += Step)
        if (SpoilsFrom(bytes + p))
            return false;
    return !SpoilsFrom(bytes + lastRun);
}
