#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How wide a look the processor takes at once. Every x86-64 has SSE2;
// AVX2 looks at thirty-two bytes where SSE2 looks at sixteen and brings
// single instructions for counting and finding bits, so the program picks
// it when it runs rather than when it is built.
enum class BlockWidth { Sse2, Avx2 };

// The widest this processor has, asked once.
BlockWidth WidestBlocks();

// A width as a type, so a scan's loop can be built for each apart.
template <BlockWidth Width> using WidthOf = std::integral_constant<BlockWidth, Width>;

#if defined(__SSE2__)
// Runs scan(WidthOf<BlockWidth::Avx2>()) built for the processors with
// AVX2, so the bits it counts and finds in its masks take one instruction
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

#if defined(__SSE2__)

// Sixty-four bytes, loaded once for every byte looked for in them.
class ByteBlock final
{
public:
    explicit ByteBlock(const char* bytes)
        : parts_{load(bytes, 0), load(bytes, 1), load(bytes, 2), load(bytes, 3)}
    {
    }

    std::uint64_t where(char byte) const
    {
        const __m128i wanted = _mm_set1_epi8(byte);
        const auto part = [&](int at) {
            return static_cast<std::uint64_t>(
                       static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(parts_[at], wanted))))
                   << 16 * at;
        };
        return part(0) | part(1) | part(2) | part(3);
    }

private:
    static __m128i load(const char* bytes, int part)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    }

    __m128i parts_[4];
};

// The same for thirty-two bytes.
inline std::uint32_t Where32(const char* bytes, char byte)
{
    const __m128i wanted = _mm_set1_epi8(byte);
    const auto part = [&](int at) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * at)), wanted)));
    };
    return part(0) | part(1) << 16;
}

#endif
