#pragma once

#include "store/merge/MergeUnits.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

// Finds a file's pieces by key. A key may stand more than once (twins share
// a header): the n-th piece of a key in one file is set against the n-th of
// that key in another.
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
    struct Run {
        std::uint32_t first;
        std::uint32_t last;
        std::uint32_t count;
    };
    std::unordered_map<std::string_view, Run> runs_;
    // Each piece's next one of the same key, or None.
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> occurrence_;
};
