#include "store/rewrite/TakeBack.h"

#include "platform/io/LineCursor.h"
#include "platform/io/TextFile.h"
#include "store/rewrite/FileChanges.h"
#include "store/rewrite/RewriteOutput.h"

#include <cstddef>
#include <cstdint>

bool TakeBackChanges(const FileChanges& changes, TextFile& in, RewriteOutput& out)
{
    FingerprintBuilder found;
    auto run = changes.runs.begin();
    const auto end = changes.runs.end();
    std::size_t line = 0;
    std::size_t skipped = 0;
    const auto takeBackRunHere = [&] {
        if (run != end && run->line == line) {
            out.writeBytes(run->oldBytes);
            skipped = run->newLines;
            ++run;
        }
    };
    // The end test comes first: the file holds no line past its end.
    while (!in.atEnd()) {
        takeBackRunHere();
        // The lines up to where the next stretch starts or the one taken
        // back ends go at once.
        const std::size_t until = skipped > 0 ? line + skipped : run != end ? run->line : SIZE_MAX;
        const std::string_view lines = in.wholeLinesAhead();
        std::size_t count = 0;
        LineCursor cursor(lines);
        while (line + count < until && !cursor.atEnd()) {
            cursor.next();
            ++count;
        }
        const std::string_view taken =
            lines.substr(0, static_cast<std::size_t>(cursor.position() - lines.data()));
        found.add(taken);
        if (skipped > 0)
            skipped -= count;
        else
            out.writeLines(taken);
        line += count;
        in.take(taken.size());
    }
    takeBackRunHere();
    const std::string tail = in.hiddenTail();
    found.add(tail);
    out.writeBytes(tail);
    return found.result() == changes.left && run == end && skipped == 0;
}
