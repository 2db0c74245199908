#pragma once

#include <cstdint>
#include <string_view>

// CRC-32C (Castagnoli) of bytes, carried on from crc, the value of the bytes
// before them (0 for none): what an add's note holds of the card it appends,
// so a card whose bytes did not all reach the disk is told from a whole one.
std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc = 0);
