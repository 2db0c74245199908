#include "store/rewrite/TakeBack.h"

#include "platform/io/TextFile.h"
#include "store/rewrite/FileChanges.h"
#include "store/rewrite/RewriteOutput.h"

#include <algorithm>
#include <cstdint>
#include <limits>

bool TakeBackChanges(const FileChanges& changes, TextFile& in, RewriteOutput& out)
{
    FingerprintBuilder found;
    auto run = changes.runs.begin();
    const auto end = changes.runs.end();
    // How many of in's bytes were read, and up to where they are the
    // rewrite's own, which the old bytes replace.
    std::uint64_t read = 0;
    std::uint64_t ownUpTo = 0;
    const auto takeBackRunsHere = [&] {
        while (run != end && run->offset == read && read >= ownUpTo) {
            out.writeBytes(run->oldBytes);
            ownUpTo = read + run->newBytes;
            ++run;
        }
    };
    // The end test comes first: the file holds no byte past its end.
    while (!in.atEnd()) {
        takeBackRunsHere();
        // The bytes up to where the next stretch starts or the one taken
        // back ends go at once.
        const std::uint64_t until = read < ownUpTo ? ownUpTo
                                    : run != end   ? run->offset
                                                   : std::numeric_limits<std::uint64_t>::max();
        const std::string_view lines = in.wholeLinesAhead();
        const std::string_view taken =
            lines.substr(0, std::min<std::uint64_t>(lines.size(), until - read));
        found.add(taken);
        if (read >= ownUpTo)
            out.writeLines(taken);
        read += taken.size();
        in.take(taken.size());
    }
    takeBackRunsHere();
    const std::string tail = in.hiddenTail();
    found.add(tail);
    out.writeBytes(tail);
    return found.result() == changes.left && run == end && read >= ownUpTo;
}
