/*
 * Supplies two GNU memory searches as inline functions, both returning a pointer into the caller's
 * block or null.
 */
#pragma once

// memrchr and memmem are the GNU C library's; Windows' has neither.
#include_next <string.h>

#ifdef __cplusplus
inline void* memrchr(const void* block, int byte, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    // Walks down from the end, so the first match is the last occurrence; a size of zero gives
    // null.
    while (size > 0) {
        if (bytes[--size] == static_cast<unsigned char>(byte))
            return const_cast<unsigned char*>(bytes + size);
    }
    return nullptr;
}

inline void* memmem(const void* haystack, size_t size, const void* needle, size_t needleSize)
{
    const auto* bytes = static_cast<const unsigned char*>(haystack);
    if (needleSize == 0)
        return const_cast<unsigned char*>(bytes);
    const auto first = *static_cast<const unsigned char*>(needle);
    for (size_t at = 0; at + needleSize <= size; ++at) {
        // memchr skips to the next possible start, looking only where the needle still fits: size
        // 5 and needle 2 leave starts 0 to 3.
        const void* found = memchr(bytes + at, first, size - needleSize + 1 - at);
        if (found == nullptr)
            return nullptr;
        at = static_cast<size_t>(static_cast<const unsigned char*>(found) - bytes);
        if (memcmp(bytes + at, needle, needleSize) == 0)
            return const_cast<unsigned char*>(bytes + at);
    }
    return nullptr;
}
#endif
