/*
 * Answers keys in two stages. While they come in the base's order, a cursor steps along the pieces
 * and notes those it skips; the first key it cannot place turns the skipped pieces and the rest
 * into a table, which answers from then on. Both stages give a key's first piece not yet taken.
 */
#include "store/merge/BaseFinder.h"

#include <algorithm>
#include <utility>

namespace
{

// Left-out keys in a table at most half full: a probe for a key not held,
// as most are, ends at once.
constexpr std::size_t FirstLeftKeys = 1024;

} // namespace

std::optional<std::uint64_t> BaseFinder::take(std::uint64_t key, std::uint32_t& guess)
{
    if (!table_) {
        std::uint32_t place = 0;
        if (walkOn(key, place))
            return base_.bodyAt(place);
        buildTable();
    }
    // guess and at count places in held_, not in the base: with pieces 3 and 7 left out and
    // walked_ at 9, held_ starts 3, 7, 9, so place 2 is piece 9.
    const std::uint32_t at = table_->take(
        guess, taken_, [this](std::uint32_t held) { return base_.keyAt(held_[held]); },
        [&](std::uint32_t held) { return base_.keyAt(held_[held]) == key; }, [key] { return key; });
    if (at == KeyTable::None)
        return std::nullopt;
    return base_.bodyAt(held_[at]);
}

void BaseFinder::prefetch(std::uint64_t key) const
{
    if (table_)
        table_->prefetch(key);
}

void BaseFinder::prefetchPiece(std::uint64_t key) const
{
    if (!table_)
        return;
    const std::uint32_t at = table_->firstAt(key);
    if (at != KeyTable::None)
        __builtin_prefetch(base_.pieceAt(held_[at]));
}

bool BaseFinder::walkOn(std::uint64_t key, std::uint32_t& place)
{
    const std::size_t count = base_.size();
    for (place = walked_; place < count && place - walked_ < 2; ++place) {
        if (base_.keyAt(place) != key)
            continue;
        // A piece of the key left out before it comes first.
        if (leftOutHolds(key))
            return false;
        // With walked_ at 5 and the key found at 6, piece 5 is left out and walked_ becomes 7.
        if (place != walked_)
            leaveOut(walked_);
        walked_ = place + 1;
        return true;
    }
    return false;
}

void BaseFinder::leaveOut(std::uint32_t place)
{
    leftOut_.push_back(place);
    if (leftKeys_.size() >= 2 * leftOut_.size()) {
        holdLeftKey(place);
        return;
    }
    // The first piece left out makes 1024 slots; the 513th would need 1026, so they double, and
    // every key goes in again because its slot and bit depend on the sizes.
    leftKeys_.assign(std::max(FirstLeftKeys, 2 * leftKeys_.size()), LeftKey{});
    leftBits_.assign(leftKeys_.size() / 8, 0);
    for (const std::uint32_t out : leftOut_)
        holdLeftKey(out);
}

void BaseFinder::holdLeftKey(std::uint32_t place)
{
    const std::uint64_t key = base_.keyAt(place);
    std::size_t at = leftHomeOf(key);
    while (leftKeys_[at].after != 0)
        at = (at + 1) & (leftKeys_.size() - 1);
    leftKeys_[at] = {static_cast<std::uint32_t>(key >> 32), place + 1};
    const std::size_t bit = leftBitOf(key);
    leftBits_[bit / 64] |= std::uint64_t{1} << bit % 64;
}

bool BaseFinder::leftOutHolds(std::uint64_t key) const
{
    // Until a piece is left out both arrays are empty, and masks made from their sizes would index
    // nothing.
    if (leftOut_.empty())
        return false;
    const std::size_t bit = leftBitOf(key);
    if ((leftBits_[bit / 64] >> bit % 64 & 1) == 0)
        return false;
    const auto tag = static_cast<std::uint32_t>(key >> 32);
    for (std::size_t at = leftHomeOf(key); leftKeys_[at].after != 0;
         at = (at + 1) & (leftKeys_.size() - 1))
        if (leftKeys_[at].tag == tag && base_.keyAt(leftKeys_[at].after - 1) == key)
            return true;
    return false;
}

void BaseFinder::buildTable()
{
    // Left-out places rise and lie before walked_, so held_ keeps the base's order and twins are
    // taken first to last.
    held_ = std::move(leftOut_);
    held_.reserve(held_.size() + (base_.size() - walked_));
    for (std::uint32_t place = walked_; place < base_.size(); ++place)
        held_.push_back(place);
    leftKeys_ = {};
    leftBits_ = {};
    taken_.assign(held_.size(), false);
    // A key's hash is all the base keeps of it.
    table_.emplace(
        held_.size(), [this](std::uint32_t held) { return base_.keyAt(held_[held]); },
        [](std::uint32_t, std::uint32_t) { return true; });
}
