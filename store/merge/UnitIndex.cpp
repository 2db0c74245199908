#include "store/merge/UnitIndex.h"

UnitIndex::UnitIndex(const std::vector<MergeUnit>& units)
    : next_(units.size(), None), occurrence_(units.size(), 0)
{
    runs_.reserve(units.size());
    for (std::uint32_t place = 0; place < units.size(); ++place) {
        const auto [at, added] = runs_.try_emplace(units[place].key, Run{place, place, 1});
        if (added)
            continue;
        Run& run = at->second;
        next_[run.last] = place;
        run.last = place;
        occurrence_[place] = run.count++;
    }
}

std::uint32_t UnitIndex::find(std::string_view key, std::uint32_t n) const
{
    const auto at = runs_.find(key);
    if (at == runs_.end() || n >= at->second.count)
        return None;
    std::uint32_t place = at->second.first;
    while (n-- > 0)
        place = next_[place];
    return place;
}
