#include "store/merge/MergeUnits.h"

#include "platform/io/LineCursor.h"
#include "store/format/CardFileBytes.h"

#include <tuple>
#include <utility>

namespace
{

// The bytes before the first Ctrl-Z, and from it on.
std::pair<std::string_view, std::string_view> AtEndMark(std::string_view bytes)
{
    const std::size_t mark = bytes.find(EndOfFile);
    if (mark == std::string_view::npos)
        return {bytes, {}};
    return {bytes.substr(0, mark), bytes.substr(mark)};
}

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

SplitFile SplitCards(std::string_view bytes)
{
    SplitFile split;
    std::string_view visible;
    std::tie(visible, split.hiddenTail) = AtEndMark(bytes);
    // Room for cards of a few lines each, the common shape.
    split.units.reserve(visible.size() / 128 + 1);
    // The lines before the first card: always a piece, though empty, so
    // every file has one to set against another's.
    split.units.push_back({{}, {}, {}, false});
    const char* pieceStart = visible.data();
    const char* headEnd = visible.data();
    const auto closePiece = [&](const char* end) {
        MergeUnit& unit = split.units.back();
        unit.head = Between(pieceStart, headEnd);
        unit.body = Between(headEnd, end);
    };
    for (LineCursor cursor(visible); !cursor.atEnd();) {
        const char* lineStart = cursor.position();
        const std::string_view line = cursor.next();
        if (!EndsBody(line))
            continue;
        closePiece(lineStart);
        split.units.push_back({line, {}, {}, IsListedHeader(line)});
        pieceStart = lineStart;
        headEnd = cursor.position();
    }
    closePiece(visible.data() + visible.size());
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
        split.units.push_back({line, Between(lineStart, cursor.position()), {}, true});
    }
    return split;
}

bool SameBody(const MergeUnit& one, const MergeUnit& other)
{
    if (one.body == other.body)
        return true;
    LineCursor a(one.body);
    LineCursor b(other.body);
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
