#include "store/add/CardAppend.h"

#include "platform/io/ByteHash.h"
#include "platform/io/InOutError.h"
#include "platform/io/TextFile.h"
#include "store/add/UnfinishedAdd.h"
#include "store/format/CardFileBytes.h"

#include <algorithm>

BodyRange BodyUpToFirstEmptyLine(const std::vector<std::string>& lines)
{
    return {lines.begin(), std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) { return line.empty(); })};
}

void RefuseBreakingText(const std::string& header, const BodyRange& body)
{
    if (BreaksTheFile(header) || std::any_of(body.first, body.second, BreaksTheFile))
        throw InOutError(InOutError::RefusedText);
}

// Joined onto a last line left without its end, the header would start no
// card at the next start.
std::vector<std::string_view> PlannedLines(bool fileEndsMidLine, const std::string& header,
                                           const BodyRange& body)
{
    std::vector<std::string_view> lines;
    if (fileEndsMidLine)
        lines.emplace_back();
    lines.emplace_back(header);
    lines.insert(lines.end(), body.first, body.second);
    return lines;
}

// A crash record of the file's lengths before and after the card, and of the card's
// checksum, is on disk beside it before the card's first byte is written.
// A failure cuts the file back to what it held, and when that fails too,
// the crash record stays for the next start to do it.
void AppendUnderJournal(const std::string& fileName, TextFile& file,
                        const std::vector<std::string_view>& lines)
{
    const off_t before = file.lengthAtOpen();
    off_t after = before;
    ByteHash checksum;
    constexpr char lineEnd[] = {CarriageReturn, LineFeed};
    for (const std::string_view line : lines) {
        after += static_cast<off_t>(line.size() + sizeof lineEnd);
        checksum.add(line);
        checksum.add(std::string_view(lineEnd, sizeof lineEnd));
    }

    UnfinishedAdd unfinished(fileName);
    try {
        // A Ctrl-Z cut away but not on disk could come back after the card
        // and show what it hid.
        if (file.cutAtOpen())
            file.sync();
        unfinished.begin(before, after, checksum.value());
        for (const std::string_view line : lines)
            file.writeLine(line);
        file.sync();
        file.close();
        unfinished.end();
    } catch (...) {
        try {
            unfinished.cutBack(before);
        } catch (const InOutError&) {
            // The first failure is the one to report.
        }
        throw;
    }
}
