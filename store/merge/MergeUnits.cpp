#include "store/merge/MergeUnits.h"

#include "platform/io/LineCursor.h"
#include "store/format/CardFileBytes.h"

#include <cstring>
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
    // Room for cards of a line or two each, so a file of longer ones is
    // never moved while it is split; pages not used are never touched.
    split.units.reserve(visible.size() / 64 + 1);
    // The lines before the first card: always a piece, though empty, so
    // every file has one to set against another's.
    split.units.push_back({{}, {}, {}, false});
    const char* end = visible.data() + visible.size();
    const char* pieceStart = visible.data();
    const char* headEnd = visible.data();
    const auto closePiece = [&](const char* pieceEnd) {
        MergeUnit& unit = split.units.back();
        unit.head = Between(pieceStart, headEnd);
        unit.body = Between(headEnd, pieceEnd);
    };
    // Found by their "[" rather than line by line: from is where a line
    // starts, and the body lines between are skipped unread.
    for (const char* from = visible.data(); from < end;) {
        const auto* bracket = static_cast<const char*>(std::memchr(from, CardStart, end - from));
        if (bracket == nullptr)
            break;
        const char* lineStart = LineStartBefore(from, bracket);
        LineCursor cursor(Between(lineStart, end));
        const std::string_view line = cursor.next();
        closePiece(lineStart);
        split.units.push_back({line, {}, {}, IsListedHeader(line)});
        pieceStart = lineStart;
        headEnd = from = cursor.position();
    }
    closePiece(end);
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
