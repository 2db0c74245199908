/*
 * Finds pieces by key through a table whose callbacks read units_ and hashes_ by place, so units
 * must outlive the index.
 */
#include "store/merge/UnitIndex.h"

#include "store/merge/BaseCards.h"

#include <utility>

UnitIndex::UnitIndex(const std::vector<MergeUnit>& units, std::vector<std::uint64_t> hashes)
    : units_(units), hashes_(std::move(hashes)),
      table_(
          units.size(), [this](std::uint32_t place) { return hashes_[place]; },
          [this](std::uint32_t a, std::uint32_t b) { return units_[a].key == units_[b].key; }),
      taken_(units.size(), false)
{
}

std::uint32_t UnitIndex::take(std::string_view key, std::uint32_t& guess, std::uint64_t& hash)
{
    // Stays false when the table finds a piece without asking for the key's hash, which is then
    // copied from that piece. None must come only after hashing, as it is no place in hashes_.
    bool hashed = false;
    const std::uint32_t place = table_.take(
        guess, taken_, [this](std::uint32_t at) { return hashes_[at]; },
        [&](std::uint32_t at) { return units_[at].key == key; },
        [&] {
            hashed = true;
            return hash = KeyHash(key);
        });
    // Found by the walk: the same key as the piece found, the same hash.
    if (!hashed)
        hash = hashes_[place];
    return place;
}
