#pragma once

#include "store/scan/ByteBlocks.h"

#include <cstddef>
#include <string_view>

// The whole lines a rewrite copies as they stand, found a block at a
// time rather than line by line.
struct PlainLines {
    std::size_t bytes = 0;
    std::size_t count = 0;
};

// The leading lines of lines (which start with a line) that each end with
// CR LF and are neither empty nor start with a space, as the filler does: a
// rewrite that drops those keeps these as they stand. Stops at the first
// line that is otherwise.
PlainLines LeadingPlainLines(std::string_view lines, BlockWidth width = WidestBlocks());

// The same lines up to the first that is header, adding to shown how many
// of those before it the card list shows: in one pass over the bytes when
// header is a line the list shows.
PlainLines PlainLinesUpTo(std::string_view lines, std::string_view header, std::size_t& shown,
                          BlockWidth width = WidestBlocks());
