#pragma once

#include "store/merge/KeyTable.h"
#include "store/merge/MergeUnits.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Finds a file's pieces by key for a merge that takes each once: the n-th
// piece of a key asked for is the n-th of that key here.
class UnitIndex final
{
public:
    static constexpr std::uint32_t None = KeyTable::None;

    // The index of units, whose keys hash to hashes as KeyHash makes them.
    UnitIndex(const std::vector<MergeUnit>& units, std::vector<std::uint64_t> hashes);

    // The hash of the key of the piece at place, as KeyHash makes it.
    std::uint64_t hashAt(std::size_t place) const { return hashes_[place]; }
    // Takes the first piece not yet taken with key and returns its place,
    // or None; guess walks on as KeyTable::take has it. Sets hash to the
    // key's, as KeyHash makes it.
    std::uint32_t take(std::string_view key, std::uint32_t& guess, std::uint64_t& hash);
    bool taken(std::size_t place) const { return taken_[place]; }
    // The piece take would try first with guess, when take would find it
    // for its own key; None otherwise.
    std::uint32_t guessed(std::uint32_t guess) const
    {
        return table_.guessed(guess, taken_) ? guess : None;
    }
    // Takes the piece guessed() gave, as take does for its key.
    void takeGuessed(std::uint32_t place, std::uint32_t& guess)
    {
        KeyTable::takeGuessed(place, guess, taken_);
    }

private:
    const std::vector<MergeUnit>& units_;
    std::vector<std::uint64_t> hashes_;
    KeyTable table_;
    std::vector<bool> taken_;
};
