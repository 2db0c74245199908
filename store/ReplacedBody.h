#pragma once

#include "store/rewrite/FileChanges.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A card body a save replaced, kept in memory only, so that the save can be
// taken back during this run: the card's place in the card list and its
// header line, the body's lines as they were, each without its line end, and
// what the save changed in the file.
struct ReplacedBody {
    std::size_t position = 0;
    std::string header;
    std::vector<std::string> lines;
    std::optional<FileChanges> changes;
};
