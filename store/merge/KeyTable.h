#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The places of a file's pieces by the 64-bit hash of their key. A key may
// stand more than once (twins share a header): the n-th piece of a key in
// one file is set against the n-th of that key in another. As a merge takes
// the other file's pieces in its own order, that is the first of the key
// not yet taken. One flat table probed in turn, each slot with the hash's
// upper half beside its place, so a probe reads no piece; a hundred thousand
// cards cost no allocation each.
class KeyTable final
{
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    // The table of count pieces, the one at place with key hash
    // hashAt(place); sameKey(a, b) tells whether two pieces of one hash
    // share their key.
    template <class HashAt, class SameKey>
    KeyTable(std::size_t count, const HashAt& hashAt, const SameKey& sameKey);

    // Takes the first piece not yet taken whose key is the one for whose
    // places isKey holds, and returns its place, or None. Most files keep
    // their order, so the place after the last one this guess found is
    // tried first, then the one after it, as when a single piece was
    // deleted; the table only after those, with the key's hash that hashOf
    // gives, so a key the walk finds is never hashed.
    template <class HashAt, class IsKey, class HashOf>
    std::uint32_t take(std::uint32_t& guess, std::vector<bool>& taken, const HashAt& hashAt,
                       const IsKey& isKey, const HashOf& hashOf) const;

    // Whether take would find the piece at place at once, as guessed, for
    // a key it holds: the first of its key, not taken.
    bool guessed(std::uint32_t place, const std::vector<bool>& taken) const
    {
        return place < count_ && !repeated_[place] && !taken[place];
    }
    // Takes that piece as take does.
    static void takeGuessed(std::uint32_t place, std::uint32_t& guess, std::vector<bool>& taken)
    {
        taken[place] = true;
        guess = place + 1;
    }

    // How many pieces ahead of a visit its slot is best loaded.
    static constexpr std::size_t PrefetchAhead = 16;

    // Starts loading where a key of this hash would be looked for, so a
    // visit a few pieces later does not wait for memory: the table is far
    // larger than the caches, and its slots are met in no order.
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[homeOf(hash)]); }
    // The first piece of the slot a probe for hash starts at, or None: most
    // often the key's own, without probing further.
    std::uint32_t firstAt(std::uint64_t hash) const { return slots_[homeOf(hash)].first; }

private:
    struct Slot {
        std::uint32_t tag = 0;
        // The key's first piece, or None for a free slot.
        std::uint32_t first = None;
    };

    // The slot a probe for hash starts at: its lower half scaled to the
    // table, which need not be a power of two.
    std::size_t homeOf(std::uint64_t hash) const
    {
        return static_cast<std::size_t>((hash & UINT32_MAX) * slots_.size() >> 32);
    }
    static std::uint32_t tagOf(std::uint64_t hash)
    {
        return static_cast<std::uint32_t>(hash >> 32);
    }
    // Two bits of a word of seen_ a hash sets, chosen by bits the slot's
    // place and tag leave aside as far as they can.
    std::size_t wordOf(std::uint64_t hash) const
    {
        return static_cast<std::size_t>((hash >> 16 & UINT32_MAX) * seen_.size() >> 32);
    }
    static std::uint64_t bitsOf(std::uint64_t hash)
    {
        return std::uint64_t{1} << (hash >> 52 & 63) | std::uint64_t{1} << (hash >> 58);
    }
    bool mayHold(std::uint64_t hash) const
    {
        const std::uint64_t bits = bitsOf(hash);
        return (seen_[wordOf(hash)] & bits) == bits;
    }

    // The slot that holds the key for whose first piece isFirst holds, or
    // the free one where it would go.
    template <class IsFirst> std::size_t slotOf(std::uint64_t hash, const IsFirst& isFirst) const;

    // The piece after place of the same key, or None.
    std::uint32_t nextOf(std::uint32_t place) const;

    std::vector<Slot> slots_;
    // Two bits set for each key held, a byte a piece: small enough for the
    // caches to keep, so most keys the table lacks, as a card added or
    // deleted on one side is, are told apart without a slot's visit.
    std::vector<std::uint64_t> seen_;
    // Each piece that has a next one of the same key, with that one, by
    // place from the last: most files hold few twins, so most pieces need
    // no room here.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> next_;
    // Whether a piece is not its key's first.
    std::vector<bool> repeated_;
    std::size_t count_ = 0;
};

template <class HashAt, class SameKey>
KeyTable::KeyTable(std::size_t count, const HashAt& hashAt, const SameKey& sameKey)
    : repeated_(count, false), count_(count)
{
    // At most two thirds full, so a probe ends soon and the table stays
    // small enough for the caches to keep much of it.
    slots_.resize(count + count / 2 + 1);
    seen_.resize(count / 8 + 1);
    // From the last piece back, each put before the key's others: the slot
    // ends with the first, each chain in file order, and no tail is kept.
    for (std::uint32_t place = static_cast<std::uint32_t>(count); place-- > 0;) {
        if (place >= PrefetchAhead)
            prefetch(hashAt(place - PrefetchAhead));
        const std::uint64_t hash = hashAt(place);
        seen_[wordOf(hash)] |= bitsOf(hash);
        Slot& slot = slots_[slotOf(hash, [&](std::uint32_t first) {
            return hashAt(first) == hash && sameKey(first, place);
        })];
        if (slot.first != None) {
            next_.emplace_back(place, slot.first);
            repeated_[slot.first] = true;
        }
        slot = {tagOf(hash), place};
    }
}

inline std::uint32_t KeyTable::nextOf(std::uint32_t place) const
{
    const auto found = std::lower_bound(next_.begin(), next_.end(), place,
                                        [](const std::pair<std::uint32_t, std::uint32_t>& link,
                                           std::uint32_t at) { return link.first > at; });
    return found != next_.end() && found->first == place ? found->second : None;
}

template <class IsFirst>
std::size_t KeyTable::slotOf(std::uint64_t hash, const IsFirst& isFirst) const
{
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t at = homeOf(hash);; at = at + 1 == slots_.size() ? 0 : at + 1) {
        const Slot& slot = slots_[at];
        if (slot.first == None || (slot.tag == tag && isFirst(slot.first)))
            return at;
    }
}

template <class HashAt, class IsKey, class HashOf>
std::uint32_t KeyTable::take(std::uint32_t& guess, std::vector<bool>& taken, const HashAt& hashAt,
                             const IsKey& isKey, const HashOf& hashOf) const
{
    // A key's first piece, not taken, is the one wanted; a twin is found
    // in the table.
    const auto isIt = [&](std::uint32_t place) { return guessed(place, taken) && isKey(place); };
    std::uint32_t place = guess;
    if (!isIt(place) && !isIt(++place)) {
        const std::uint64_t hash = hashOf();
        if (!mayHold(hash))
            return None;
        place = slots_[slotOf(hash, [&](std::uint32_t first) {
                    return hashAt(first) == hash && isKey(first);
                })].first;
        while (place != None && taken[place])
            place = nextOf(place);
    }
    if (place == None)
        return None;
    takeGuessed(place, guess, taken);
    return place;
}
