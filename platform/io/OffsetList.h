#pragma once

#include "platform/io/GrowingArray.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// Ascending offsets into one buffer, each kept in a Narrow while every offset
// fits one (four bytes for a buffer under 4 GiB), and in eight bytes from the
// first that does not.
template <typename Narrow> class OffsetList final
{
    static_assert(std::numeric_limits<Narrow>::is_integer &&
                  !std::numeric_limits<Narrow>::is_signed);

public:
    using Offset = std::uint64_t;

    std::size_t size() const { return isWide_ ? wide_.size() : narrow_.size(); }
    bool isWide() const { return isWide_; }

    Offset operator[](std::size_t at) const { return isWide() ? wide_[at] : narrow_[at]; }

    void insert(std::size_t at, Offset offset)
    {
        widenFor(offset);
        if (isWide()) {
            wide_.insert(at, &offset, 1);
        } else {
            const auto narrow = static_cast<Narrow>(offset);
            narrow_.insert(at, &narrow, 1);
        }
    }
    void push_back(Offset offset)
    {
        if (!isWide_ && offset <= NarrowMost)
            narrow_.push_back(static_cast<Narrow>(offset));
        else
            insert(size(), offset);
    }
    void erase(std::size_t at)
    {
        if (isWide())
            wide_.erase(at, 1);
        else
            narrow_.erase(at, 1);
    }
    // Moves every offset from the one at `from` on by delta, which must keep
    // them ascending and not below zero.
    void shift(std::size_t from, std::int64_t delta)
    {
        if (from >= size())
            return;
        if (delta > 0)
            widenFor((*this)[size() - 1] + static_cast<Offset>(delta));
        if (isWide())
            shiftEach(wide_, from, delta);
        else
            shiftEach(narrow_, from, delta);
    }
    void shrinkToFit()
    {
        narrow_.shrinkToFit();
        wide_.shrinkToFit();
    }

private:
    static constexpr Offset NarrowMost = std::numeric_limits<Narrow>::max();

    template <typename T>
    static void shiftEach(GrowingArray<T>& offsets, std::size_t from, std::int64_t delta)
    {
        for (std::size_t at = from; at < offsets.size(); ++at)
            offsets[at] = static_cast<T>(static_cast<std::int64_t>(offsets[at]) + delta);
    }

    // Once the largest offset no longer fits a Narrow, all of them move to
    // eight bytes, and stay there.
    void widenFor(Offset largest)
    {
        if (isWide_ || largest <= NarrowMost)
            return;
        for (std::size_t at = 0; at < narrow_.size(); ++at)
            wide_.push_back(narrow_[at]);
        narrow_ = GrowingArray<Narrow>();
        isWide_ = true;
    }

    GrowingArray<Narrow> narrow_;
    GrowingArray<Offset> wide_;
    bool isWide_ = false;
};
