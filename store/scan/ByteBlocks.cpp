/*
 * Picks the block width for scans from what the processor supports.
 */
#include "store/scan/ByteBlocks.h"

BlockWidth WidestBlocks()
{
#if defined(__SSE2__)
    // ScanWide's build uses all three, so lacking one means Sse2.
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
