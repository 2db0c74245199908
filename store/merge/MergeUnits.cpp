#include "store/merge/MergeUnits.h"

#include "platform/io/LineCursor.h"
#include "store/format/CardFileBytes.h"

#include <cstring>
#include <tuple>
#include <utility>

namespace
{

std::string_view Between(const char* from, const char* to)
{
    return {from, static_cast<std::size_t>(to - from)};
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
    : from_(visible.data()), end_(visible.data() + visible.size()),
      // The lines before the first card: always a piece, though empty, so
      // every file has one to set against another's.
      piece_{{visible.data(), 0}, 0, 0, false}
{
}

bool CardPieces::next(MergeUnit& unit)
{
    if (done_)
        return false;
    // Found by their "[" rather than line by line: from is where a line
    // starts, and the body lines between are skipped unread.
    const auto* bracket =
        from_ < end_ ? static_cast<const char*>(std::memchr(from_, CardStart, end_ - from_))
                     : nullptr;
    const char* lineStart = bracket == nullptr ? end_ : LineStartBefore(from_, bracket);
    unit = piece_;
    unit.bodySize = static_cast<std::size_t>(lineStart - from_);
    if (bracket == nullptr) {
        done_ = true;
        return true;
    }
    LineCursor cursor(Between(lineStart, end_));
    const std::string_view line = cursor.next();
    from_ = cursor.position();
    piece_ = {line, 0, static_cast<std::uint8_t>(from_ - line.data() - line.size()),
              IsListedHeader(line)};
    return true;
}

SplitFile SplitCards(std::string_view bytes)
{
    SplitFile split;
    std::string_view visible;
    std::tie(visible, split.hiddenTail) = AtEndMark(bytes);
    // Room for cards of a line or two each, so a file of longer ones is
    // never moved while it is split; pages not used are never touched.
    split.units.reserve(visible.size() / 64 + 1);
    CardPieces pieces(visible);
    for (MergeUnit unit; pieces.next(unit);)
        split.units.push_back(unit);
    return split;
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
    if (one.body() == other.body())
        return true;
    LineCursor a(one.body());
    LineCursor b(other.body());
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
