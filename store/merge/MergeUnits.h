#pragma once

#include <string_view>
#include <vector>

// The pieces a merge compares and moves whole: in the card file a card (its
// header line and the body below it), in the reminder file a line.

struct MergeUnit {
    // What the piece is known by across files: the first line without its
    // end; empty for the lines before the card file's first card.
    std::string_view key;
    // The first line with its end; empty for those lines before the first card.
    std::string_view head;
    // The rest, line ends and all.
    std::string_view body;
    // Whether the piece is a card the list shows (a reminder line counts
    // always), so only those are counted in what a merge tells.
    bool counted = false;

    // Every byte of the piece.
    std::string_view whole() const
    {
        return {head.empty() ? body.data() : head.data(), head.size() + body.size()};
    }
};

struct SplitFile {
    std::vector<MergeUnit> units;
    // From the first Ctrl-Z on: the bytes no reader sees.
    std::string_view hiddenTail;
};

// The card file's cards, in file order, after one piece for the lines before
// the first card (empty when there are none). A piece starts at every line
// that ends a body, so a line like "x[y]" starts one the list does not show.
SplitFile SplitCards(std::string_view bytes);

// The file's lines, one piece each, with no body.
SplitFile SplitLines(std::string_view bytes);

// Whether two pieces say the same: their bodies hold the same lines, line
// ends aside, and leaving out empty and single-space lines, which the card
// file's rewrites drop wherever they stand.
bool SameBody(const MergeUnit& one, const MergeUnit& other);
