/*
 * Copies the current file to out, putting each recorded run's old bytes back in place of the lines
 * that replaced them. Out is already written when the fingerprint is checked, so on false its
 * contents must not be used.
 */
#include "TakeBack.h"

#include "FileChanges.h"
#include "RawLine.h"
#include "RewriteOutput.h"
#include "TextFile.h"

#include <cstddef>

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
        const RawLine read = ReadRawLine(in);
        found.add(read.text);
        found.add(read.end);
        if (skipped > 0)
            --skipped;
        else
            out.writeLine(read.text, read.end);
        ++line;
    }
    // A run standing just past the last line is never met inside the loop.
    takeBackRunHere();
    const std::string tail = in.hiddenTail();
    found.add(tail);
    out.writeBytes(tail);
    return found.result() == changes.left && run == end && skipped == 0;
}
