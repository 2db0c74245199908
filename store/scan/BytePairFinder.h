#pragma once

#include "store/scan/ByteBlocks.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// Finds two bytes, each from a place on, in a run of bytes that is read
// forward: sixty-four bytes are loaded once for both, where a memchr for
// each would be a call a line.
class BytePairFinder final
{
public:
    BytePairFinder(std::string_view bytes, char first, char second)
        : end_(bytes.data() + bytes.size()), bytes_{first, second}
    {
    }

    // Where the first of the first byte at or after from stands, or the end.
    const char* first(const char* from) { return find(0, from); }
    // The same for the second byte.
    const char* second(const char* from) { return find(1, from); }

private:
    const char* find(int which, const char* from)
    {
#if defined(__SSE2__)
        for (;;) {
            if (block_ == nullptr || from < block_ || from >= block_ + 64) {
                if (end_ - from < 64)
                    break;
                const ByteBlock block(from);
                block_ = from;
                masks_[0] = block.where(bytes_[0]);
                masks_[1] = block.where(bytes_[1]);
            }
            const std::uint64_t mask = masks_[which] >> (from - block_);
            if (mask != 0)
                return from + LowestBit(mask);
            from = block_ + 64;
        }
#endif
        // An empty run may have no bytes at all to point to.
        if (from == end_)
            return end_;
        const void* found = std::memchr(from, bytes_[which], static_cast<std::size_t>(end_ - from));
        return found != nullptr ? static_cast<const char*>(found) : end_;
    }

    const char* end_;
    char bytes_[2];
    // Where the sixty-four bytes the masks hold start; null before the first.
    const char* block_ = nullptr;
    std::uint64_t masks_[2] = {};
};
