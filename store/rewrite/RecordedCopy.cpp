#include "store/rewrite/RecordedCopy.h"

#include "platform/io/TextFile.h"
#include "store/rewrite/RewriteOutput.h"

#include <utility>

bool RecordedCopy::recording() const
{
    return out_.recording() == Recording::On;
}

FileChanges::Run& RecordedCopy::changed()
{
    if (!runOpen_) {
        changes_.runs.push_back({out_.length(), 0, {}});
        runOpen_ = true;
    }
    return changes_.runs.back();
}

// The line read last that was not kept is left out of the new file.
void RecordedCopy::settle()
{
    if (!lineWaits_)
        return;
    lineWaits_ = false;
    // Reading at the end yields a line of no bytes: nothing to give back.
    if (recording() && (!line_.text.empty() || !line_.end.empty()))
        changed().oldBytes.append(line_.text).append(line_.end);
}

std::string_view RecordedCopy::readLine()
{
    settle();
    line_ = ReadRawLine(in_);
    lineWaits_ = true;
    return line_.text;
}

void RecordedCopy::keep(KeptEnd end)
{
    lineWaits_ = false;
    const std::string_view written = end == KeptEnd::CrLf ? CrLf : line_.end;
    if (recording()) {
        if (written == line_.end) {
            runOpen_ = false;
        } else {
            FileChanges::Run& run = changed();
            run.oldBytes.append(line_.text).append(line_.end);
            run.newBytes += line_.text.size() + written.size();
        }
    }
    out_.writeLine(line_.text, written);
}

void RecordedCopy::keepRun(std::string_view lines)
{
    out_.writeLines(lines);
    // Lines as they were end any stretch that differs.
    runOpen_ = false;
}

void RecordedCopy::keepTheRest()
{
    settle();
    out_.writeRestOf(in_);
    // Bytes as they were end any stretch that differs.
    runOpen_ = false;
}

void RecordedCopy::put(std::string_view line)
{
    // Opened before the line is written, so the stretch starts where it does.
    if (recording())
        changed().newBytes += line.size() + CrLf.size();
    out_.writeLine(line, CrLf);
}

std::optional<FileChanges> RecordedCopy::finish(HiddenTail tail)
{
    settle();
    if (tail == HiddenTail::Kept) {
        out_.writeBytes(in_.hiddenTail());
    } else if (recording()) {
        const std::string hidden = in_.hiddenTail();
        if (!hidden.empty())
            changed().oldBytes += hidden;
    }
    if (!recording())
        return std::nullopt;
    changes_.left = out_.fingerprint();
    return std::move(changes_);
}
