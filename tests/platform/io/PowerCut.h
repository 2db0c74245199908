#pragma once

#include "tests/platform/io/FileTree.h"

#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <vector>

// What a power cut may keep of changes that were not yet on disk.
enum class PowerCutModel {
    // Metadata (entries, lengths) persists in order, and any sync commits all
    // of it; a file's unsynced writes keep a prefix cut at a 4 KB block or
    // at a write's end, and only once every metadata change before them
    // persisted. Much like ext4 with ordered data.
    Ordered,
    // Any unsynced change may be lost on its own; an unsynced write may keep
    // any prefix of its bytes or turn into NUL bytes of its full length.
    // Syncing a file keeps its bytes and length, syncing a folder its
    // entries. Much like XFS, btrfs or ext4 with writeback data.
    Weak,
};

// The file trees a power cut may leave part way through a list of changes
// made on a tree that was wholly on disk.
class PowerCut final
{
public:
    static constexpr off_t BlockSize = 4096;

    PowerCut(FileTree start, std::vector<FileOp> changes, PowerCutModel model);

    // The trees a cut after the first issued changes may leave, but none
    // described in seen, which receives theirs. When there are more than
    // most, the ones closest to keeping all or nothing come first and
    // random ones fill up.
    std::vector<FileTree> statesAfter(std::size_t issued, std::size_t most,
                                      std::set<std::string>& seen, std::mt19937& random) const;

private:
    // What a cut leaves of one change.
    struct Fate {
        enum class Kind { Lost, Whole, Prefix, Zeros };
        Kind kind = Kind::Whole;
        std::size_t prefix = 0;
    };
    // One choice the cut makes, among its variants (the first keeps the
    // least, the last the most).
    struct Choice {
        std::vector<std::vector<std::pair<std::size_t, Fate>>> variants;
    };

    bool syncedBefore(std::size_t change, std::size_t issued) const;
    std::vector<Choice> weakChoices(std::size_t issued) const;
    std::vector<Choice> orderedChoices(std::size_t issued) const;
    FileTree build(std::size_t issued, const std::vector<Fate>& fates) const;

    FileTree start_;
    std::vector<FileOp> changes_;
    PowerCutModel model_;
};
