#pragma once

#include <string_view>

// The byte rules of the card file's lines. Stored files rely on them, odd as
// the two rules for where a card starts are.

// A line the card list shows: it begins with "[".
inline bool IsListedHeader(std::string_view line)
{
    return !line.empty() && line.front() == '[';
}

// A line that ends the body of the card above it when a card is read or
// deleted: it holds "[" anywhere, so a body line like "x[y]" ends a body
// without ever being listed.
inline bool EndsBody(std::string_view line)
{
    return line.find('[') != std::string_view::npos;
}

// A line a deletion leaves out of the rewritten file: empty, or the single
// space a new file starts with.
inline bool IsDroppedByRewrite(std::string_view line)
{
    return line.empty() || line == " ";
}

// Bytes a stored line must not hold, since every later reader would take
// them for a line end (CR) or the end of the file (Ctrl-Z).
inline bool BreaksTheFile(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\x1a", 2)) != std::string_view::npos;
}
