#include "store/merge/MergeUnits.h"

#include "platform/io/LineCursor.h"
#include "store/format/CardFileBytes.h"

#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

#include <emmintrin.h>

namespace
{

constexpr std::ptrdiff_t Step = sizeof(__m128i);

std::string_view Between(const char* from, const char* to)
{
    return {from, static_cast<std::size_t>(to - from)};
}

// The first byte at or after from, or end. Searched sixteen bytes a step
// in place: most runs are a card's few lines, too short to repay a call.
const char* NextByte(const char* from, const char* end, char byte)
{
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; end - from >= Step; from += Step) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
        if (found != 0)
            return from + __builtin_ctz(static_cast<unsigned>(found));
    }
    while (from != end && *from != byte)
        ++from;
    return from;
}

// Where the line holding at starts, from a line's start, from, on: most
// often right after a line end just before it, seen without a search.
const char* LineStartOf(const char* from, const char* at)
{
    if (at == from || at[-1] == CarriageReturn)
        return at;
    if (at - from >= 2 && at[-1] == LineFeed && at[-2] == CarriageReturn)
        return at;
    return LineStartBefore(from, at);
}

// Where the line after the one ending at lineEnd (its CR, or the end)
// starts: an LF right after the CR goes with it.
const char* PastLineEnd(const char* lineEnd, const char* end)
{
    if (lineEnd == end)
        return end;
    ++lineEnd;
    return lineEnd < end && *lineEnd == LineFeed ? lineEnd + 1 : lineEnd;
}

// The next line that is neither empty nor the single space.
bool NextKeptLine(LineCursor& cursor, std::string_view& line)
{
    while (!cursor.atEnd()) {
        line = cursor.next();
        if (!IsDroppedByRewrite(line))
            return true;
    }
    return false;
}

} // namespace

std::pair<std::string_view, std::string_view> AtEndMark(std::string_view bytes)
{
    const std::size_t mark = bytes.find(EndOfFile);
    if (mark == std::string_view::npos)
        return {bytes, {}};
    return {bytes.substr(0, mark), bytes.substr(mark)};
}

CardPieces::CardPieces(std::string_view visible)
    : from_(visible.data()), end_(visible.data() + visible.size())
{
}

bool CardPieces::next(MergeUnit& unit)
{
    if (done_)
        return false;
    // The lines before the first card: always a piece, though empty, so
    // every file has one to set against another's.
    const char* lineEnd = from_;
    const char* bodyStart = from_;
    if (!leading_) {
        // from is where the line holding a "[" starts.
        lineEnd = NextByte(from_, end_, CarriageReturn);
        bodyStart = PastLineEnd(lineEnd, end_);
    }
    // Found by their "[" rather than line by line: the body lines between
    // are skipped unread.
    const char* bracket = NextByte(bodyStart, end_, CardStart);
    const char* next = bracket == end_ ? end_ : LineStartOf(bodyStart, bracket);
    const std::string_view key = Between(from_, lineEnd);
    unit = {key, static_cast<std::size_t>(next - bodyStart),
            static_cast<std::size_t>(bodyStart - lineEnd), !leading_ && IsListedHeader(key)};
    leading_ = false;
    done_ = bracket == end_;
    from_ = next;
    return true;
}

void CardPieces::skip(std::size_t bytes)
{
    leading_ = false;
    from_ += bytes;
}

SplitFile SplitCards(std::string_view bytes)
{
    return SplitCards(bytes, [](const MergeUnit&) {});
}

SplitFile SplitLines(std::string_view bytes)
{
    SplitFile split;
    std::string_view visible;
    std::tie(visible, split.hiddenTail) = AtEndMark(bytes);
    for (LineCursor cursor(visible); !cursor.atEnd();) {
        const char* lineStart = cursor.position();
        const std::string_view line = cursor.next();
        split.units.push_back(
            {line, 0, static_cast<std::uint8_t>(cursor.position() - lineStart - line.size()),
             true});
    }
    return split;
}

bool SameBody(const MergeUnit& one, const MergeUnit& other)
{
    BodyForm oneBody(one.body());
    BodyForm otherBody(other.body());
    return SameBody(oneBody, otherBody);
}

bool SameBody(BodyForm& one, BodyForm& other)
{
    if (one.bytes() == other.bytes())
        return true;
    // Lines as they stand, none left out: bytes that differ say other lines.
    if (one.kept() && other.kept())
        return false;
    LineCursor a(one.bytes());
    LineCursor b(other.bytes());
    std::string_view lineA;
    std::string_view lineB;
    for (;;) {
        const bool moreA = NextKeptLine(a, lineA);
        const bool moreB = NextKeptLine(b, lineB);
        if (!moreA || !moreB)
            return moreA == moreB;
        if (lineA != lineB)
            return false;
    }
}
