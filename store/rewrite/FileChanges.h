#pragma once

#include "platform/io/ByteHash.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file's length and a hash of its bytes: enough to tell whether anything
// changed the file since this run wrote it.
struct FileFingerprint {
    std::uint64_t length = 0;
    std::uint64_t hash = 0;

    bool operator==(const FileFingerprint& other) const
    {
        return length == other.length && hash == other.hash;
    }
    bool operator!=(const FileFingerprint& other) const { return !(*this == other); }
};

// Builds a fingerprint from bytes handed in pieces; where the pieces are cut
// makes no difference.
class FingerprintBuilder final
{
public:
    void add(std::string_view bytes)
    {
        length_ += bytes.size();
        hash_.add(bytes);
    }
    FileFingerprint result() const { return {length_, hash_.value()}; }

private:
    ByteHash hash_;
    std::uint64_t length_ = 0;
};

inline FileFingerprint FingerprintOf(std::string_view bytes)
{
    FingerprintBuilder print;
    print.add(bytes);
    return print.result();
}

// What one rewrite of the card file changed, kept in memory only, so that the
// rewrite can be taken back byte for byte while the file is still as the
// rewrite left it. Outside its stretches, the new file holds the old
// file's lines as they were.
struct FileChanges {
    // One stretch that differs: where it starts among the new file's bytes,
    // how many bytes the new file holds there, and the old bytes those took
    // the place of. Told in bytes, not lines, so the lines copied as they
    // were need no counting.
    struct Run {
        std::uint64_t offset = 0;
        std::uint64_t newBytes = 0;
        std::string oldBytes;
    };
    // In file order, none inside another.
    std::vector<Run> runs;
    // The file as the rewrite left it.
    FileFingerprint left;
};
