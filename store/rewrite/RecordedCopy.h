#pragma once

#include "platform/io/LineCursor.h"
#include "platform/io/TextFile.h"
#include "store/rewrite/FileChanges.h"
#include "store/rewrite/RawLine.h"
#include "store/scan/PlainLines.h"

#include <cstddef>
#include <optional>
#include <string_view>

class RewriteOutput;
class TextFile;

// How a line kept by a rewrite ends in the new file.
enum class KeptEnd { AsRead, CrLf };
// What becomes of the bytes a Ctrl-Z hides from every reader.
enum class HiddenTail { Kept, LeftOut };

// Copies the card file's lines for a rewrite, line by line from in to out.
// When out records, every stretch where the new file differs from the old
// one is noted with the old bytes, so the rewrite can be taken back.
class RecordedCopy final
{
public:
    RecordedCopy(TextFile& in, RewriteOutput& out) : in_(in), out_(out) {}

    bool atEnd() { return in_.atEnd(); }
    // The next line; reading at the end yields an empty line the file does
    // not hold. A line read and not kept before the next read is left out.
    std::string_view readLine();
    // Writes the line read last into the new file. A line kept AsRead
    // without an end must be the last thing written before finish().
    void keep(KeptEnd end);
    // Writes the lines ahead into the new file as they are, as long as each
    // is one keep(end) would write unchanged and takes(line) holds, a run of
    // lines at once. Returns whether any line went. The line read last and
    // not kept is left out first.
    template <typename Takes> bool keepLinesWhile(KeptEnd end, const Takes& takes);
    // Writes the lines ahead into the new file as they are, up to the line
    // start upTo(lines) gives within the whole lines ahead (as a count of
    // bytes), a run at a time, until one stops short of them.
    template <typename UpTo> bool keepLinesUpTo(const UpTo& upTo);
    // The same for the lines PlainLinesUpTo finds up to header, counting
    // into shown the lines the card list shows among them.
    bool keepPlainLinesUpTo(std::string_view header, std::size_t& shown);
    // Writes every byte left, as it is, what a Ctrl-Z hides included.
    void keepTheRest();
    // Writes a line the old file did not hold here, with CR LF.
    void put(std::string_view line);
    // After the last line: writes or leaves out what a Ctrl-Z hid, and
    // returns what the copy changed; none when out does not record.
    std::optional<FileChanges> finish(HiddenTail tail);

private:
    bool recording() const;
    // The stretch that lines differing from the old file go into now.
    FileChanges::Run& changed();
    void settle();
    // Lines kept as they were.
    void keepRun(std::string_view lines);
    // Keeps the runs find(lines) gives of the whole lines ahead (as a count
    // of bytes that ends where a line does), until one stops short of them.
    template <typename Find> bool keepRuns(const Find& find);

    TextFile& in_;
    RewriteOutput& out_;
    RawLine line_;
    bool lineWaits_ = false;
    bool runOpen_ = false;
    FileChanges changes_;
};

template <typename Find> bool RecordedCopy::keepRuns(const Find& find)
{
    settle();
    bool kept = false;
    while (!in_.atEnd()) {
        const std::string_view lines = in_.wholeLinesAhead();
        const std::size_t run = find(lines);
        if (run > 0) {
            keepRun(lines.substr(0, run));
            kept = true;
        }
        in_.take(run);
        // Stopped at a line the caller reads.
        if (run < lines.size())
            break;
    }
    return kept;
}

template <typename Takes> bool RecordedCopy::keepLinesWhile(KeptEnd end, const Takes& takes)
{
    return keepRuns([&](std::string_view lines) {
        std::size_t run = 0;
        for (LineCursor cursor(lines); !cursor.atEnd();) {
            const std::string_view line = cursor.next();
            if ((end == KeptEnd::CrLf && !cursor.lastEndedWithCrLf()) || !takes(line))
                break;
            run = static_cast<std::size_t>(cursor.position() - lines.data());
        }
        return run;
    });
}

template <typename UpTo> bool RecordedCopy::keepLinesUpTo(const UpTo& upTo)
{
    return keepRuns([&](std::string_view lines) { return upTo(lines); });
}

inline bool RecordedCopy::keepPlainLinesUpTo(std::string_view header, std::size_t& shown)
{
    return keepRuns(
        [&](std::string_view lines) { return PlainLinesUpTo(lines, header, shown).bytes; });
}
