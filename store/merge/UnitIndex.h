#pragma once

#include "store/merge/MergeUnits.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Finds a file's pieces by key. A key may stand more than once (twins share
// a header): the n-th piece of a key in one file is set against the n-th of
// that key in another. One flat table of places, probed in turn, so a
// hundred thousand cards cost no allocation each.
class UnitIndex final
{
public:
    static constexpr std::uint32_t None = UINT32_MAX;
    // How many pieces ahead of a find its slot is best loaded.
    static constexpr std::size_t PrefetchAhead = 16;

    explicit UnitIndex(const std::vector<MergeUnit>& units);

    // Which of its key's pieces the piece at place is, counted from 0.
    std::uint32_t occurrence(std::size_t place) const { return occurrence_[place]; }
    // The hash of the key of the piece at place.
    std::uint32_t hashAt(std::size_t place) const { return hashes_[place]; }
    // The place of the n-th piece with key, whose hash is hash, or None.
    std::uint32_t find(std::string_view key, std::uint32_t hash, std::uint32_t n) const;
    // Starts loading where a key of this hash would be looked for, so a
    // find a few pieces later does not wait for memory: the table is far
    // larger than the caches, and its slots are met in no order.
    void prefetch(std::uint32_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

private:
    struct Slot {
        std::uint32_t hash = 0;
        // The key's first piece, or None for a free slot.
        std::uint32_t first = None;
    };

    static std::uint32_t hashOf(std::string_view key);
    // The slot that holds key, or the free one where it would go.
    std::size_t slotOf(std::string_view key, std::uint32_t hash) const;

    const std::vector<MergeUnit>& units_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    // Each piece's next one of the same key, or None; the last one of each
    // key while the table is built.
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> occurrence_;
    std::vector<std::uint32_t> hashes_;
};
