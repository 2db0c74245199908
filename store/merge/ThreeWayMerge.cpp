#include "store/merge/ThreeWayMerge.h"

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
    Merge(const SplitFile* base, const SplitFile& file, const SplitFile& copy)
        : base_(base), file_(file), copy_(copy), fileIndex_(file.units), copyIndex_(copy.units),
          baseIndex_(base != nullptr ? base->units : NoUnits), copyTaken_(copy.units.size(), false)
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
    static const GrowingArray<MergeUnit> NoUnits;

    // The place of the n-th piece with key in units: most files keep their
    // order, so the place after the last one found is tried first, then the
    // one after it, as when a single piece was deleted.
    static std::uint32_t placeOf(const UnitIndex& index, const GrowingArray<MergeUnit>& units,
                                 std::uint32_t& guess, std::string_view key, std::uint32_t hash,
                                 std::uint32_t n)
    {
        const auto isIt = [&](std::uint32_t place) {
            return place < units.size() && index.hashAt(place) == hash && units[place].key == key &&
                   index.occurrence(place) == n;
        };
        std::uint32_t place = guess;
        if (!isIt(place) && !isIt(++place))
            place = index.find(key, hash, n);
        if (place != UnitIndex::None)
            guess = place + 1;
        return place;
    }

    const MergeUnit* inBase(std::string_view key, std::uint32_t hash, std::uint32_t n)
    {
        if (base_ == nullptr)
            return nullptr;
        const std::uint32_t place = placeOf(baseIndex_, base_->units, baseGuess_, key, hash, n);
        return place == UnitIndex::None ? nullptr : &base_->units[place];
    }

    // Loads the slots the piece some places after this one will be looked
    // for in, from the copy's table when it is the file's, and the base's.
    void prefetchFor(const UnitIndex& index, std::size_t place)
    {
        const std::size_t ahead = place + UnitIndex::PrefetchAhead;
        if (ahead >= index.size())
            return;
        const std::uint32_t hash = index.hashAt(ahead);
        if (&index == &fileIndex_)
            copyIndex_.prefetch(hash);
        if (base_ != nullptr)
            baseIndex_.prefetch(hash);
    }

    void count(const MergeUnit& unit, std::size_t& counter)
    {
        if (unit.counted)
            ++counter;
    }

    void mergeFileUnit(std::size_t place)
    {
        prefetchFor(fileIndex_, place);
        const MergeUnit& mine = file_.units[place];
        const std::uint32_t hash = fileIndex_.hashAt(place);
        const std::uint32_t n = fileIndex_.occurrence(place);
        const MergeUnit* was = inBase(mine.key, hash, n);
        const std::uint32_t theirsAt =
            placeOf(copyIndex_, copy_.units, copyGuess_, mine.key, hash, n);
        if (theirsAt == UnitIndex::None) {
            // Deleted there; kept when it changed here since.
            if (was != nullptr && SameBody(*was, mine))
                count(mine, counts_.removed);
            else
                out_.add(mine.whole());
            return;
        }
        copyTaken_[theirsAt] = true;
        const MergeUnit& theirs = copy_.units[theirsAt];
        if (SameBody(mine, theirs) || (was != nullptr && SameBody(*was, theirs)) ||
            (place == 0 && !theirLeadingLinesCount(was))) {
            out_.add(mine.whole());
            return;
        }
        if (was != nullptr && SameBody(*was, mine)) {
            // Changed there alone: its body, under the header as it stands here.
            out_.add(mine.head);
            out_.add(theirs.body);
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
    bool theirLeadingLinesCount(const MergeUnit* was) const
    {
        return was != nullptr && std::any_of(copy_.units.begin(), copy_.units.end(),
                                             [](const MergeUnit& unit) { return unit.counted; });
    }

    void addCopyUnit(std::size_t place)
    {
        prefetchFor(copyIndex_, place);
        const MergeUnit& theirs = copy_.units[place];
        const MergeUnit* was =
            inBase(theirs.key, copyIndex_.hashAt(place), copyIndex_.occurrence(place));
        // Deleted here and not changed there since.
        if (was != nullptr && SameBody(*was, theirs))
            return;
        out_.add(theirs.whole());
        count(theirs, counts_.added);
    }

    const SplitFile* base_;
    const SplitFile& file_;
    const SplitFile& copy_;
    UnitIndex fileIndex_;
    UnitIndex copyIndex_;
    UnitIndex baseIndex_;
    std::vector<bool> copyTaken_;
    std::uint32_t baseGuess_ = 0;
    std::uint32_t copyGuess_ = 0;
    JoinedBytes out_;
    MergeCounts counts_;
};

const GrowingArray<MergeUnit> Merge::NoUnits;

} // namespace

Merged MergeCardFiles(const std::optional<std::string_view>& base, std::string_view file,
                      std::string_view copy)
{
    const SplitFile fileSplit = SplitCards(file);
    const SplitFile copySplit = SplitCards(copy);
    std::optional<SplitFile> baseSplit;
    if (base)
        baseSplit = SplitCards(*base);
    return Merge(baseSplit ? &*baseSplit : nullptr, fileSplit, copySplit)
        .run(file.size() + copy.size());
}
