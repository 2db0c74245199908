#include "store/merge/UnitIndex.h"

#include <cstring>

UnitIndex::UnitIndex(const std::vector<MergeUnit>& units)
    : units_(units), next_(units.size(), None), occurrence_(units.size(), 0), hashes_(units.size())
{
    // At most half full, so a probe ends soon.
    std::size_t capacity = 16;
    while (capacity < units.size() * 2)
        capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
    for (std::size_t place = 0; place < units.size(); ++place)
        hashes_[place] = hashOf(units[place].key);
    // The last piece of each key so far, kept in its first piece's slot of
    // this array while building.
    std::vector<std::uint32_t> last(units.size(), None);
    for (std::uint32_t place = 0; place < units.size(); ++place) {
        if (place + PrefetchAhead < units.size())
            prefetch(hashes_[place + PrefetchAhead]);
        const std::uint32_t hash = hashes_[place];
        Slot& slot = slots_[slotOf(units[place].key, hash)];
        if (slot.first == None) {
            slot = {hash, place};
            last[place] = place;
            continue;
        }
        std::uint32_t& tail = last[slot.first];
        next_[tail] = place;
        occurrence_[place] = occurrence_[tail] + 1;
        tail = place;
    }
}

std::uint32_t UnitIndex::hashOf(std::string_view key)
{
    // Eight bytes at a time, each word multiplied in: headers differ in a
    // few bytes of their middle (a number, a date), which must reach the low
    // bits the table is indexed by.
    constexpr std::uint64_t Odd = 0x9e3779b97f4a7c15u;
    std::uint64_t hash = key.size() * Odd;
    std::size_t at = 0;
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * Odd;
        hash ^= hash >> 29;
    };
    for (; at + 8 <= key.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + at, 8);
        mix(word);
    }
    if (at < key.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + at, key.size() - at);
        mix(word);
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::size_t UnitIndex::slotOf(std::string_view key, std::uint32_t hash) const
{
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (slot.first == None || (slot.hash == hash && units_[slot.first].key == key))
            return at;
    }
}

std::uint32_t UnitIndex::find(std::string_view key, std::uint32_t hash, std::uint32_t n) const
{
    std::uint32_t place = slots_[slotOf(key, hash)].first;
    while (place != None && n-- > 0)
        place = next_[place];
    return place;
}
