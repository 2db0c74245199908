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

    explicit UnitIndex(const std::vector<MergeUnit>& units);

    // Which of its key's pieces the piece at place is, counted from 0.
    std::uint32_t occurrence(std::size_t place) const { return occurrence_[place]; }
    // The place of the n-th piece with key, or None.
    std::uint32_t find(std::string_view key, std::uint32_t n) const;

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
};
