#include "store/merge/ThreeWayMerge.h"

#include "store/merge/BaseCards.h"
#include "store/merge/JoinedBytes.h"
#include "store/merge/MergeUnits.h"
#include "store/merge/UnitIndex.h"

#include <algorithm>
#include <vector>

namespace
{

class Merge final
{
public:
    Merge(const BaseCards* base, const SplitFile& file, const SplitFile& copy)
        : base_(base), file_(file), copy_(copy), fileIndex_(file.units), copyIndex_(copy.units),
          copyTaken_(copy.units.size(), false)
    {
    }

    Merged run(std::size_t sizeHint)
    {
        out_.reserve(sizeHint);
        for (std::size_t place = 0; place < file_.units.size(); ++place)
            mergeFileUnit(place);
        for (std::size_t place = 0; place < copy_.units.size(); ++place)
            if (!copyTaken_[place])
                addCopyUnit(place);
        out_.addRaw(file_.hiddenTail);
        return {out_.take(), counts_};
    }

private:
    // The body hash the base has for the piece; null when it has none.
    const std::uint64_t* inBase(std::uint64_t key, std::uint32_t n, std::uint32_t& guess) const
    {
        return base_ == nullptr ? nullptr : base_->find(key, n, guess);
    }

    static bool SameAsBase(const std::uint64_t* was, const MergeUnit& unit)
    {
        return was != nullptr && *was == BodyHash(unit.body());
    }

    void count(const MergeUnit& unit, std::size_t& counter)
    {
        if (unit.counted)
            ++counter;
    }

    void mergeFileUnit(std::size_t place)
    {
        const MergeUnit& mine = file_.units[place];
        const std::uint64_t key = fileIndex_.hashAt(place);
        const std::uint32_t n = fileIndex_.occurrence(place);
        const std::uint64_t* was = inBase(key, n, baseGuess_);
        const std::uint32_t theirsAt = copyIndex_.placeOf(mine.key, key, n, copyGuess_);
        if (theirsAt == UnitIndex::None) {
            // Deleted there; kept when it changed here since.
            if (SameAsBase(was, mine))
                count(mine, counts_.removed);
            else
                out_.add(mine.whole());
            return;
        }
        copyTaken_[theirsAt] = true;
        const MergeUnit& theirs = copy_.units[theirsAt];
        if (SameBody(mine, theirs) || SameAsBase(was, theirs) ||
            (place == 0 && !theirLeadingLinesCount(was))) {
            out_.add(mine.whole());
            return;
        }
        if (SameAsBase(was, mine)) {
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
    bool theirLeadingLinesCount(const std::uint64_t* was) const
    {
        return was != nullptr && std::any_of(copy_.units.begin(), copy_.units.end(),
                                             [](const MergeUnit& unit) { return unit.counted; });
    }

    void addCopyUnit(std::size_t place)
    {
        const MergeUnit& theirs = copy_.units[place];
        const std::uint64_t* was =
            inBase(copyIndex_.hashAt(place), copyIndex_.occurrence(place), addedGuess_);
        // Deleted here and not changed there since.
        if (SameAsBase(was, theirs))
            return;
        out_.add(theirs.whole());
        count(theirs, counts_.added);
    }

    const BaseCards* base_;
    const SplitFile& file_;
    const SplitFile& copy_;
    UnitIndex fileIndex_;
    UnitIndex copyIndex_;
    std::vector<bool> copyTaken_;
    std::uint32_t copyGuess_ = 0;
    std::uint32_t baseGuess_ = 0;
    // Cards only the copy holds are looked for in the base in the copy's order.
    std::uint32_t addedGuess_ = 0;
    JoinedBytes out_;
    MergeCounts counts_;
};

Merged MergeAgainst(const BaseCards* base, std::string_view file, std::string_view copy)
{
    return Merge(base, SplitCards(file), SplitCards(copy)).run(file.size() + copy.size());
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
