/*
 * Computes the checksum one byte at a time from a 256-entry table built at compile time.
 */
#include "platform/io/Crc32c.h"

#include <array>

namespace
{

// The Castagnoli polynomial, bits reversed.
constexpr std::uint32_t Polynomial = 0x82f63b78;

constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table = {};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        // Eight shifts, one per bit of the index; a 1 shifted out folds the polynomial in.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? Polynomial : 0);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

} // namespace

std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc)
{
    // Undoes the inversion made on return, so an earlier result can be carried on.
    crc = ~crc;
    for (const char c : bytes)
        crc = (crc >> 8) ^ Table[(crc ^ static_cast<unsigned char>(c)) & 0xff];
    return ~crc;
}
