#pragma once

#include "platform/io/TextFileBytes.h"

#include <string>
#include <string_view>

// The card file's own rules, over the line ends every text file has.
// Stored files rely on them, odd as some are.

// The byte a header line starts with.
constexpr char CardStart = '[';
// The one line a new file holds, so it is never empty.
constexpr std::string_view FillerLine = " ";

// "[" + id + "]" + " " + dateStamp: the line that names a card.
inline std::string HeaderLine(std::string_view id, std::string_view dateStamp)
{
    std::string header(1, CardStart);
    header.append(id).append("] ").append(dateStamp);
    return header;
}

// A line the card list shows: it begins with "[".
inline bool IsListedHeader(std::string_view line)
{
    return !line.empty() && line.front() == CardStart;
}

// A line that ends the body of the card above it when a card is read or
// deleted: it holds "[" anywhere, so a body line like "x[y]" ends a body
// without ever being listed.
inline bool EndsBody(std::string_view line)
{
    return line.find(CardStart) != std::string_view::npos;
}

// A line a deletion leaves out of the rewritten file: empty, or the filler.
inline bool IsDroppedByRewrite(std::string_view line)
{
    return line.empty() || line == FillerLine;
}

// Bytes a stored line must not hold, since every later reader would take
// them for a line end (CR) or the end of the file (Ctrl-Z). Looked for one
// at a time: a body line may be long, and each alone is a memchr.
inline bool BreaksTheFile(std::string_view text)
{
    return text.find(CarriageReturn) != std::string_view::npos ||
           text.find(EndOfFile) != std::string_view::npos;
}
