#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Sixty-four bytes at a time: where in them a byte stands, a bit a byte,
// for the scans that would otherwise call memchr once a line.

inline int LowestBit(std::uint64_t mask)
{
    return __builtin_ctzll(mask);
}

inline int HighestBit(std::uint64_t mask)
{
    return 63 - __builtin_clzll(mask);
}

// Without a popcount instruction to count on, the builtin is a call.
inline int BitCount(std::uint64_t mask)
{
    mask -= (mask >> 1) & 0x5555555555555555u;
    mask = (mask & 0x3333333333333333u) + ((mask >> 2) & 0x3333333333333333u);
    mask = (mask + (mask >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((mask * 0x0101010101010101u) >> 56);
}

constexpr std::size_t BlockBytes = 64;

// The two bytes a scan looks for.
using WantedBytes = std::array<char, 2>;

// Where each wanted byte stands in one block, a bit a byte, in the order
// they were asked for.
struct BlockMarks {
    std::array<std::uint64_t, 2> of{};
};

// How wide a look the processor takes at once. Every x86-64 has SSE2;
// AVX2 halves the steps where it is there, so the program picks it when it
// runs rather than when it is built.
enum class BlockWidth { Sse2, Avx2 };

// The widest this processor has, asked once.
BlockWidth WidestBlocks();

// A width as a type, so a scan's loop can be built for each apart.
template <BlockWidth Width> using WidthOf = std::integral_constant<BlockWidth, Width>;

#if defined(__SSE2__)
// Runs scan(WidthOf<BlockWidth::Avx2>()) built for the processors with
// AVX2, so the bits it counts and finds in the marks take one instruction
// each too: every such processor has BMI and POPCNT.
template <typename Scan> [[gnu::target("avx2,bmi,popcnt")]] auto ScanWide(const Scan& scan)
{
    return scan(WidthOf<BlockWidth::Avx2>());
}
#endif

// Runs scan(WidthOf<width>()), inlined into a build of its own for each
// width.
template <typename Scan> auto ScanAt(BlockWidth width, const Scan& scan)
{
#if defined(__SSE2__)
    if (width == BlockWidth::Avx2)
        return ScanWide(scan);
#else
    static_cast<void>(width);
#endif
    return scan(WidthOf<BlockWidth::Sse2>());
}

// Marks where wanted stands in each of count blocks from bytes.
void MarkBlocks(BlockWidth width, const char* bytes, std::size_t count, const WantedBytes& wanted,
                BlockMarks* marks);

// The blocks of some bytes, one after another, each with its marks and
// the marks of the block after it (none after the last); the last block is
// padded with zero bytes, which no scan looks for. The marks are made a
// batch of blocks at a time, so the choice of width costs a call a batch,
// not a block, and a scan keeps what it carries from block to block in
// registers of its own.
class MarkedBlocks final
{
public:
    MarkedBlocks(BlockWidth width, const char* bytes, std::size_t size, const WantedBytes& wanted)
        : width_(width), bytes_(bytes), wanted_(wanted), whole_(size / BlockBytes),
          blocks_(whole_ + (size % BlockBytes != 0 ? 1 : 0))
    {
        for (std::size_t byte = whole_ * BlockBytes; byte < size; ++byte)
            last_[byte - whole_ * BlockBytes] = bytes[byte];
    }

    // Moves to the next block, or tells there is none.
    bool next()
    {
        if (++inBatch_ < batchSize_)
            return true;
        first_ += batchSize_;
        if (first_ >= blocks_)
            return false;
        markBatch();
        return true;
    }
    // Where the block starts among the bytes.
    std::size_t at() const { return (first_ + inBatch_) * BlockBytes; }
    const BlockMarks& marks() const { return marks_[inBatch_]; }
    const BlockMarks& after() const { return marks_[inBatch_ + 1]; }

private:
    static constexpr std::size_t Batch = 32;

    void markBatch()
    {
        inBatch_ = 0;
        batchSize_ = std::min(Batch, blocks_ - first_);
        // The first block of the next batch is marked twice, to be the one
        // after this batch's last.
        const std::size_t marked = std::min(batchSize_ + 1, blocks_ - first_);
        const std::size_t fromBytes = std::min(marked, whole_ - std::min(whole_, first_));
        MarkBlocks(width_, bytes_ + first_ * BlockBytes, fromBytes, wanted_, marks_);
        if (fromBytes < marked)
            MarkBlocks(width_, last_, 1, wanted_, marks_ + fromBytes);
        if (marked == batchSize_)
            marks_[batchSize_] = BlockMarks();
    }

    BlockWidth width_;
    const char* bytes_;
    WantedBytes wanted_;
    std::size_t whole_;
    std::size_t blocks_;
    std::size_t first_ = 0;
    std::size_t inBatch_ = 0;
    std::size_t batchSize_ = 0;
    char last_[BlockBytes] = {};
    BlockMarks marks_[Batch + 1];
};
