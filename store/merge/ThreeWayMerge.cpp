#include "store/merge/ThreeWayMerge.h"

#include "platform/io/TextFileBytes.h"
#include "store/format/CardFileBytes.h"
#include "store/merge/BaseCards.h"
#include "store/merge/BaseFinder.h"
#include "store/merge/JoinedBytes.h"
#include "store/merge/MergeUnits.h"
#include "store/merge/UnitIndex.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace
{

constexpr std::size_t CacheLine = 64;
// As much of a piece as is loaded ahead: most cards are shorter.
constexpr std::size_t PrefetchBytes = 4 * CacheLine;

class Merge final
{
public:
    Merge(const BaseCards* base, const SplitFile& copy, std::vector<std::uint64_t> keyHashes)
        : copy_(copy), copyIndex_(copy.units, std::move(keyHashes))
    {
        if (base != nullptr)
            base_.emplace(*base);
    }

    // The file's pieces are merged as they are split, and never kept.
    Merged run(std::string_view file, std::size_t sizeHint)
    {
        out_.reserve(sizeHint);
        const auto [visible, hiddenTail] = AtEndMark(file);
        CardPieces pieces(visible);
        bool leading = true;
        for (MergeUnit mine{}; pieces.next(mine); leading = false) {
            mergeFileUnit(mine, leading);
            takeSameUnits(pieces);
        }
        addCopyUnits();
        out_.addRaw(hiddenTail);
        return {out_.take(), counts_};
    }

private:
    // The body hash the base has for the piece, taken so no other piece
    // gets it; none when it has none.
    std::optional<std::uint64_t> inBase(std::uint64_t key, std::uint32_t& guess)
    {
        if (!base_)
            return std::nullopt;
        return base_->take(key, guess);
    }

    static bool SameAsBase(const std::optional<std::uint64_t>& was, BodyForm& body)
    {
        return was && *was == BodyHash(body);
    }

    void count(const MergeUnit& unit, std::size_t& counter)
    {
        if (unit.counted)
            ++counter;
    }

    // Where both files keep their order, the copy's piece next in turn is
    // most often the file's next piece byte for byte. Each is then taken
    // as mergeFileUnit takes it, found by its bytes: the same key is the
    // first of its key not taken, and the same body keeps the file's.
    void takeSameUnits(CardPieces& pieces)
    {
        const std::string_view rest = pieces.rest();
        std::size_t same = 0;
        for (;;) {
            const std::uint32_t place = copyIndex_.guessed(copyGuess_);
            if (place == UnitIndex::None)
                break;
            const std::string_view theirs = copy_.units[place].whole();
            const std::string_view ahead = rest.substr(same);
            if (!EndsWhereCardStarts(theirs, ahead) ||
                std::memcmp(theirs.data(), ahead.data(), theirs.size()) != 0)
                break;
            copyIndex_.takeGuessed(place, copyGuess_);
            inBase(copyIndex_.hashAt(place), baseGuess_);
            same += theirs.size();
        }
        if (same == 0)
            return;
        // Each piece of the run ends its line right before the next one's
        // "[", so the run joins the bytes so far as its pieces one by one.
        out_.add(rest.substr(0, same));
        pieces.skip(same);
    }

    // Whether bytes as long as piece would end at a line end in rest,
    // right before a "[": where the file's next piece starts too.
    static bool EndsWhereCardStarts(std::string_view piece, std::string_view rest)
    {
        const std::size_t size = piece.size();
        if (size == 0 || rest.size() <= size || rest[size] != CardStart)
            return false;
        return piece.back() == CarriageReturn ||
               (piece.back() == LineFeed && size >= 2 && piece[size - 2] == CarriageReturn);
    }

    // The file's pieces are taken in its order, so each is set against the
    // copy's and the base's piece of its key as many before as it stands.
    void mergeFileUnit(const MergeUnit& mine, bool leading)
    {
        std::uint64_t key = 0;
        const std::uint32_t theirsAt = copyIndex_.take(mine.key, copyGuess_, key);
        const std::optional<std::uint64_t> was = inBase(key, baseGuess_);
        // Each body's form is looked at once, though compared and hashed.
        BodyForm mineBody(mine.body());
        if (theirsAt == UnitIndex::None) {
            // Deleted there; kept when it changed here since.
            if (SameAsBase(was, mineBody))
                count(mine, counts_.removed);
            else
                out_.add(mine.whole());
            return;
        }
        const MergeUnit& theirs = copy_.units[theirsAt];
        BodyForm theirBody(theirs.body());
        if (SameBody(mineBody, theirBody) || SameAsBase(was, theirBody) ||
            (leading && !theirLeadingLinesCount(was))) {
            out_.add(mine.whole());
            return;
        }
        if (SameAsBase(was, mineBody)) {
            // Changed there alone: its body, under the header as it stands here.
            out_.add(mine.head());
            out_.add(theirs.body());
        } else {
            // Changed on both sides, added on both, or no base to tell.
            out_.add(mine.whole());
            out_.add(theirs.whole());
        }
        count(mine, counts_.changed);
    }

    // The lines before the first card come from the copy only as a change
    // the base shows the other computer made to a file of cards: a copy
    // with no base to tell, or with no card at all, may be any file at all.
    bool theirLeadingLinesCount(const std::optional<std::uint64_t>& was) const
    {
        return was && std::any_of(copy_.units.begin(), copy_.units.end(),
                                  [](const MergeUnit& unit) { return unit.counted; });
    }

    // What is left of the copy is met far apart: its bytes are long out of
    // the caches, and most of it stands in the base out of the walk's
    // reach. Both are loaded a few pieces ahead, and the base's piece
    // once the slot that leads to it is in.
    void addCopyUnits()
    {
        std::vector<std::uint32_t> left;
        for (std::uint32_t place = 0; place < copy_.units.size(); ++place)
            if (!copyIndex_.taken(place))
                left.push_back(place);
        constexpr std::size_t SlotAhead = KeyTable::PrefetchAhead;
        constexpr std::size_t PieceAhead = SlotAhead / 2;
        for (std::size_t at = 0; at < left.size(); ++at) {
            if (at + SlotAhead < left.size())
                prefetch(left[at + SlotAhead]);
            if (base_ && at + PieceAhead < left.size())
                base_->prefetchPiece(copyIndex_.hashAt(left[at + PieceAhead]));
            addCopyUnit(left[at]);
        }
    }

    void prefetch(std::uint32_t place) const
    {
        const std::string_view bytes = copy_.units[place].whole();
        for (std::size_t line = 0; line < std::min(bytes.size(), PrefetchBytes); line += CacheLine)
            __builtin_prefetch(bytes.data() + line);
        if (base_)
            base_->prefetch(copyIndex_.hashAt(place));
    }

    void addCopyUnit(std::size_t place)
    {
        const MergeUnit& theirs = copy_.units[place];
        const std::optional<std::uint64_t> was = inBase(copyIndex_.hashAt(place), addedGuess_);
        // Deleted here and not changed there since.
        BodyForm theirBody(theirs.body());
        if (SameAsBase(was, theirBody))
            return;
        out_.add(theirs.whole());
        count(theirs, counts_.added);
    }

    std::optional<BaseFinder> base_;
    const SplitFile& copy_;
    UnitIndex copyIndex_;
    std::uint32_t copyGuess_ = 0;
    std::uint32_t baseGuess_ = 0;
    // Cards only the copy holds are looked for in the base in the copy's order.
    std::uint32_t addedGuess_ = 0;
    JoinedBytes out_;
    MergeCounts counts_;
};

Merged MergeAgainst(const BaseCards* base, std::string_view file, std::string_view copy)
{
    // Each key hashed as the copy is split, while its bytes are at hand.
    std::vector<std::uint64_t> keyHashes;
    keyHashes.reserve(copy.size() / 64 + 1);
    const SplitFile split =
        SplitCards(copy, [&](const MergeUnit& unit) { keyHashes.push_back(KeyHash(unit.key)); });
    return Merge(base, split, std::move(keyHashes)).run(file, file.size() + copy.size());
}

} // namespace

Merged MergeCardFiles(const std::optional<std::string_view>& base, std::string_view file,
                      std::string_view copy)
{
    std::optional<BaseCards> cards;
    if (base)
        cards = BaseCards::ofCardFile(*base);
    return MergeAgainst(cards ? &*cards : nullptr, file, copy);
}

Merged MergeCardFiles(const BaseCards* base, std::string_view file, std::string_view copy)
{
    return MergeAgainst(base, file, copy);
}
