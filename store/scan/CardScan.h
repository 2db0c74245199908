#pragma once

#include "store/format/CardFileBytes.h"
#include "store/scan/ByteBlocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class PackedTexts;

// Scans for card lines through runs of whole lines as the card file holds
// them (TextFile::readWholeLines), searching the bytes rather than taking
// line after line. Each block scan looks as wide as width, which the
// processor decides; the tests ask for each width in turn.

// Appends every line of lines that the card list shows to headers.
void ListHeaders(std::string_view lines, PackedTexts& headers, BlockWidth width = WidestBlocks());

// Where the first line equal to target starts, or null when no line is;
// adds to shown how many lines before it (or of all) the card list shows.
const char* FindCountingHeaders(std::string_view lines, std::string_view target, std::size_t& shown,
                                BlockWidth width = WidestBlocks());

// Whether the line of lines starting at start is target, without looking
// for its end first: most lines differ in their first bytes.
inline bool IsLineAt(std::string_view lines, const char* start, std::string_view target)
{
    const auto left = static_cast<std::size_t>(lines.data() + lines.size() - start);
    if (left < target.size())
        return false;
    // Most headers differ from target in their first eight bytes: one compare
    // of a word, not a call.
    std::uint64_t word = 0;
    std::uint64_t targetWord = 0;
    const std::size_t first = std::min<std::size_t>(sizeof word, target.size());
    std::memcpy(&word, start, first);
    std::memcpy(&targetWord, target.data(), first);
    if (word != targetWord || std::memcmp(start, target.data(), target.size()) != 0)
        return false;
    return left == target.size() || start[target.size()] == CarriageReturn;
}

// Where the first line equal to target starts, or null when no line is.
const char* FindLine(std::string_view lines, std::string_view target);

// Where the lines after the first line equal to target start (the end of
// lines when it is their last), or null when no line is.
const char* PastLine(std::string_view lines, std::string_view target);

// Where the line of lines that the card list shows after skipped such lines
// starts, or null when there are not that many; takes from skipped the lines
// passed.
const char* FindHeaderAfter(std::string_view lines, std::size_t& skipped,
                            BlockWidth width = WidestBlocks());

// How many lines lines holds: each ends with a CR (and an LF after it), but
// the file's last one may end without.
std::size_t LinesIn(std::string_view lines, BlockWidth width = WidestBlocks());
