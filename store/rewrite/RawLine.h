#pragma once

#include "platform/io/TextFile.h"
#include "platform/io/TextFileBytes.h"

#include <string_view>

// A line as the file holds it: its text, and the bytes that ended it: CR LF,
// a lone CR, or none for a last line.
struct RawLine {
    std::string_view text;
    std::string_view end;
};

// Reads the next line as TextFile::readLine() does, with its end.
inline RawLine ReadRawLine(TextFile& file)
{
    const off_t start = file.position();
    const std::string_view text = file.readLine();
    // A line's end is CR and maybe LF, so its length names it.
    const auto endLength = static_cast<std::size_t>(file.position() - start) - text.size();
    return {text, CrLf.substr(0, endLength)};
}
