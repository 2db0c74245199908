#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct FileChanges;

// A card body a save replaced, kept in memory only, so that the save can be
// taken back during this run: the card's place in the card list and its
// header line, the body's lines as they were, each without its line end, and
// what the save changed in the file, which only the store reads.
struct ReplacedBody {
    std::size_t position = 0;
    std::string header;
    std::vector<std::string> lines;
    std::shared_ptr<const FileChanges> changes;
};
