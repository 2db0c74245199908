#pragma once

#include "store/merge/KeptBody.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// The pieces a merge compares and moves whole: in the card file a card (its
// header line and the body below it), in the reminder file a line.

struct MergeUnit {
    // What the piece is known by across files: the first line without its
    // end; empty for the lines before the card file's first card. The
    // piece's bytes start where it does.
    std::string_view key;
    // Packed in one word beside the key, so a split of a hundred thousand
    // cards takes two fifths less memory to write and read.
    std::size_t bodySize : 61;
    // The bytes of the first line's end: none, CR or CR LF.
    std::size_t keyEndSize : 2;
    // Whether the piece is a card the list shows (a reminder line counts
    // always), so only those are counted in what a merge tells.
    std::size_t counted : 1;

    // The first line with its end; empty for those lines before the first card.
    std::string_view head() const { return {key.data(), key.size() + keyEndSize}; }
    // The rest, line ends and all.
    std::string_view body() const { return {key.data() + head().size(), bodySize}; }
    // Every byte of the piece.
    std::string_view whole() const { return {key.data(), head().size() + bodySize}; }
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
// The same, handing each piece to seen as it is split.
template <class Seen> SplitFile SplitCards(std::string_view bytes, const Seen& seen);

// The pieces SplitCards lists of the bytes before the first Ctrl-Z, one at
// a time, for a caller that keeps only what it reads of them.
class CardPieces final
{
public:
    explicit CardPieces(std::string_view visible);
    // The next piece; false after the last.
    bool next(MergeUnit& unit);
    // The bytes from the next piece on.
    std::string_view rest() const { return {from_, static_cast<std::size_t>(end_ - from_)}; }
    // Passes over pieces the caller read from rest(), ending where one
    // more starts: a line that holds a "[".
    void skip(std::size_t bytes);

private:
    const char* from_;
    const char* end_;
    bool leading_ = true;
    bool done_ = false;
};

// The bytes before the first Ctrl-Z, and from it on.
std::pair<std::string_view, std::string_view> AtEndMark(std::string_view bytes);

// The file's lines, one piece each, with no body.
SplitFile SplitLines(std::string_view bytes);

// Whether two pieces say the same: their bodies hold the same lines, line
// ends aside, and leaving out empty and single-space lines, which the card
// file's rewrites drop wherever they stand.
bool SameBody(const MergeUnit& one, const MergeUnit& other);
// The same for bodies whose forms a caller keeps for later.
bool SameBody(BodyForm& one, BodyForm& other);

template <class Seen> SplitFile SplitCards(std::string_view bytes, const Seen& seen)
{
    SplitFile split;
    std::string_view visible;
    std::tie(visible, split.hiddenTail) = AtEndMark(bytes);
    // Room for cards of a line or two each, so a file of longer ones is
    // never moved while it is split; pages not used are never touched.
    split.units.reserve(visible.size() / 64 + 1);
    CardPieces pieces(visible);
    for (MergeUnit unit{}; pieces.next(unit);) {
        split.units.push_back(unit);
        seen(unit);
    }
    return split;
}
