#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The place in the card list, of the cards whose header line is header, of
// the one nearest to place (the earlier of two as near); none when no card
// has it. Finds a card asked for at a place the list showed before another
// program changed the file. A file that cannot be read throws InOutError.
std::optional<std::size_t> NearestCardPlace(const std::string& fileName, std::size_t place,
                                            const std::string& header);
