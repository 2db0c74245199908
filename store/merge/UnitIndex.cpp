#include "store/merge/UnitIndex.h"

UnitIndex::UnitIndex(const std::vector<MergeUnit>& units)
    : units_(units), next_(units.size(), None), occurrence_(units.size(), 0)
{
    // At most half full, so a probe ends soon.
    std::size_t capacity = 16;
    while (capacity < units.size() * 2)
        capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
    // The last piece of each key so far, kept in its first piece's slot of
    // this array while building.
    std::vector<std::uint32_t> last(units.size(), None);
    for (std::uint32_t place = 0; place < units.size(); ++place) {
        const std::string_view key = units[place].key;
        const std::uint32_t hash = hashOf(key);
        Slot& slot = slots_[slotOf(key, hash)];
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
    // FNV-1a: headers are short, and one multiply a byte is enough.
    std::uint32_t hash = 2166136261u;
    for (const char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

std::size_t UnitIndex::slotOf(std::string_view key, std::uint32_t hash) const
{
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (slot.first == None || (slot.hash == hash && units_[slot.first].key == key))
            return at;
    }
}

std::uint32_t UnitIndex::find(std::string_view key, std::uint32_t n) const
{
    std::uint32_t place = slots_[slotOf(key, hashOf(key))].first;
    while (place != None && n-- > 0)
        place = next_[place];
    return place;
}
