#pragma once

#include "store/merge/BaseCards.h"
#include "store/merge/KeyTable.h"

#include <cstdint>
#include <optional>
#include <vector>

// Finds the base's piece of each key one merge asks for, each taken once:
// the first piece of the key not yet taken. Most merges meet the base in
// its own order, one piece after another with now and then one left out,
// and those are found with no table; the table is built at the first key
// met out of turn, of the pieces not taken by then: most often only the
// few left out, not the whole base.
class BaseFinder final
{
public:
    explicit BaseFinder(const BaseCards& base) : base_(base) {}

    // Takes the first piece not yet taken whose key hashes to key, and
    // returns its body hash, or none. guess, the caller's own, walks on as
    // KeyTable::take has it once the table is built.
    std::optional<std::uint64_t> take(std::uint64_t key, std::uint32_t& guess);
    // Starts loading where take looks key up, for a caller that knows the
    // keys it asks for a few ahead; nothing before the table is built.
    void prefetch(std::uint64_t key) const;
    // Starts loading the piece take most likely finds for key, once the
    // slot prefetch loads is in.
    void prefetchPiece(std::uint64_t key) const;

private:
    // Takes the piece of key next in the base's order, or the one after it
    // when that is the first of its key not taken; false when neither is.
    bool walkOn(std::uint64_t key, std::uint32_t& place);
    void leaveOut(std::uint32_t place);
    void holdLeftKey(std::uint32_t place);
    bool leftOutHolds(std::uint64_t key) const;
    // Where a probe for key starts in leftKeys_, whose size is a power of two.
    std::size_t leftHomeOf(std::uint64_t key) const { return key & (leftKeys_.size() - 1); }
    // The bit of leftBits_ a key sets, taken from bits the probe leaves aside.
    std::size_t leftBitOf(std::uint64_t key) const
    {
        return static_cast<std::size_t>(key >> 32) & (leftBits_.size() * 64 - 1);
    }
    void buildTable();

    // A left-out piece by the upper half of its key's hash.
    struct LeftKey {
        std::uint32_t tag = 0;
        // The piece's place plus one; none for a free slot.
        std::uint32_t after = 0;
    };

    const BaseCards& base_;
    // Before the table: every piece from walked_ on is not taken, and of
    // those before it only the left-out ones, whose keys are kept in a
    // small open table, are not.
    std::uint32_t walked_ = 0;
    std::vector<std::uint32_t> leftOut_;
    std::vector<LeftKey> leftKeys_;
    // A bit for each left-out key, sixteen or more bits a key: small enough
    // for the nearest cache, so most keys asked for, left out or not, are
    // told apart without a probe.
    std::vector<std::uint64_t> leftBits_;
    // Then: the pieces not taken when it was built, in the base's order,
    // by their place in the table.
    std::vector<std::uint32_t> held_;
    std::vector<bool> taken_;
    std::optional<KeyTable> table_;
};
