#pragma once

#include "store/merge/KeyTable.h"
#include "store/merge/MergeUnits.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Finds a file's pieces by key: the n-th piece of a key in one file is set
// against the n-th of that key in another.
class UnitIndex final
{
public:
    static constexpr std::uint32_t None = KeyTable::None;

    explicit UnitIndex(const std::vector<MergeUnit>& units);

    // Which of its key's pieces the piece at place is, counted from 0.
    std::uint32_t occurrence(std::size_t place) const { return table_.occurrence(place); }
    // The hash of the key of the piece at place, as KeyHash makes it.
    std::uint64_t hashAt(std::size_t place) const { return hashes_[place]; }
    // The place of the n-th piece with key, whose hash is hash, or None;
    // guess walks on as KeyTable::placeOf has it.
    std::uint32_t placeOf(std::string_view key, std::uint64_t hash, std::uint32_t n,
                          std::uint32_t& guess) const;

private:
    const std::vector<MergeUnit>& units_;
    std::vector<std::uint64_t> hashes_;
    KeyTable table_;
};
