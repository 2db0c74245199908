#pragma once

#include <cstdint>
#include <string_view>

// CRC-32C (Castagnoli) of bytes, carried on from crc, the value of the bytes
// before them (0 for none): what the add notes of earlier builds hold of the
// card they append. Only those notes are checked by it; new ones hold XXH3.
std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc = 0);
