#pragma once

#include <cstddef>

// Windows takes no hint for large pages on memory from malloc.
#define MADV_HUGEPAGE 14

inline int madvise(void*, std::size_t, int)
{
    return 0;
}
