#include "FileChanges.h"

// FNV-1a: small, and it follows every byte. It only has to notice another
// program's change, not withstand one made to fool it.
void FingerprintBuilder::add(std::string_view bytes)
{
    constexpr std::uint64_t prime = 0x100000001b3u;
    std::uint64_t hash = print_.hash;
    for (const char byte : bytes)
        hash = (hash ^ static_cast<unsigned char>(byte)) * prime;
    print_.hash = hash;
    print_.length += bytes.size();
}
