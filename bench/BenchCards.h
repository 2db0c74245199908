#pragma once

#include <cstddef>
#include <string>

// Card files for the benchmarks, all of one shape: the single space a new
// file starts with, then cards of one header and five short body lines, about
// 90 bytes a card.

constexpr int BodyLines = 5;

// The header of card number `card` (0-based): "[card000042] 2024/05/14".
std::string BenchHeader(std::size_t card);

// The bytes of a card file of `cards` cards.
std::string BenchCardFile(std::size_t cards);

// Writes a card file of `cards` cards where the program looks for it under
// dataFolder (olm/tindalor/cards.txt), making the folders private as the
// program does; returns the file's path. Exits with a message on failure.
std::string WriteBenchCardFile(const std::string& dataFolder, std::size_t cards);

// The floor of reading a card file: the whole file through read(2) into a
// 64 KiB buffer, its CRs counted with memchr. Returns the count.
std::size_t CountLineEnds(const std::string& path);
