#include "store/scan/ByteBlocks.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{

#if defined(__SSE2__)

[[gnu::always_inline]] inline std::uint64_t Mark(const __m128i (&parts)[4], __m128i wanted)
{
    const auto part = [&](int at) {
        return static_cast<std::uint64_t>(
                   static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(parts[at], wanted))))
               << 16 * at;
    };
    return part(0) | part(1) | part(2) | part(3);
}

void MarkSse2(const char* bytes, std::size_t count, const WantedBytes& wanted, BlockMarks* marks)
{
    const __m128i first = _mm_set1_epi8(wanted[0]);
    const __m128i second = _mm_set1_epi8(wanted[1]);
    for (std::size_t block = 0; block < count; ++block, bytes += BlockBytes) {
        const auto load = [&](int part) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        };
        const __m128i parts[4] = {load(0), load(1), load(2), load(3)};
        marks[block].of = {Mark(parts, first), Mark(parts, second)};
    }
}

[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t Mark(__m256i low, __m256i high,
                                                                      __m256i wanted)
{
    const auto low32 = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto high32 =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return low32 | static_cast<std::uint64_t>(high32) << 32;
}

// No lambdas here: they would be built without AVX2.
[[gnu::target("avx2")]] void MarkAvx2(const char* bytes, std::size_t count,
                                      const WantedBytes& wanted, BlockMarks* marks)
{
    const __m256i first = _mm256_set1_epi8(wanted[0]);
    const __m256i second = _mm256_set1_epi8(wanted[1]);
    for (std::size_t block = 0; block < count; ++block, bytes += BlockBytes) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
        marks[block].of = {Mark(low, high, first), Mark(low, high, second)};
    }
}

#else

void MarkOneByOne(const char* bytes, std::size_t count, const WantedBytes& wanted,
                  BlockMarks* marks)
{
    for (std::size_t block = 0; block < count; ++block, bytes += BlockBytes)
        for (std::size_t want = 0; want < wanted.size(); ++want) {
            std::uint64_t mask = 0;
            for (std::size_t byte = 0; byte < BlockBytes; ++byte)
                mask |= static_cast<std::uint64_t>(bytes[byte] == wanted[want]) << byte;
            marks[block].of[want] = mask;
        }
}

#endif

} // namespace

BlockWidth WidestBlocks()
{
#if defined(__SSE2__)
    static const BlockWidth widest = __builtin_cpu_supports("avx2") &&
                                             __builtin_cpu_supports("bmi") &&
                                             __builtin_cpu_supports("popcnt")
                                         ? BlockWidth::Avx2
                                         : BlockWidth::Sse2;
    return widest;
#else
    return BlockWidth::Sse2;
#endif
}

void MarkBlocks(BlockWidth width, const char* bytes, std::size_t count, const WantedBytes& wanted,
                BlockMarks* marks)
{
#if defined(__SSE2__)
    if (width == BlockWidth::Avx2)
        MarkAvx2(bytes, count, wanted, marks);
    else
        MarkSse2(bytes, count, wanted, marks);
#else
    static_cast<void>(width);
    MarkOneByOne(bytes, count, wanted, marks);
#endif
}
