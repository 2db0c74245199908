#include "ReminderFile.h"

#include "CardLines.h"
#include "FileReplacement.h"
#include "Folders.h"
#include "InOutError.h"
#include "PosixCalls.h"
#include "ReminderLine.h"
#include "TextFile.h"

#include <algorithm>
#include <unordered_set>

namespace
{

constexpr char ReminderFileName[] = "reminders.txt";
constexpr mode_t NewFileMode = 0600;

// The folder of the file a link in the card file's place leads to.
std::string CardFolderOf(const std::string& cardFile)
{
    struct stat status = {};
    try {
        if (posix::Stat(cardFile, status))
            return FolderOf(posix::Resolve(cardFile));
    } catch (const InOutError&) {
        // The card store reports what is wrong with the card file; the
        // reminders stay where the card file is named.
    }
    return FolderOf(cardFile);
}

// A link in the reminder file's place stays a link: the file it leads to is
// the one replaced.
std::string TargetOf(const std::string& fileName)
{
    struct stat status = {};
    return posix::Stat(fileName, status) ? posix::Resolve(fileName) : fileName;
}

} // namespace

ReminderFile::ReminderFile(const std::string& cardFile)
    : fileName_(JoinPath(CardFolderOf(cardFile), ReminderFileName))
{
}

const std::string& ReminderFile::fileName() const
{
    return fileName_;
}

void ReminderFile::read()
{
    struct stat status = {};
    if (!posix::Stat(fileName_, status)) {
        take({}, NewFileMode);
        return;
    }
    TextFile file;
    file.openForReading(fileName_);
    std::vector<std::string> lines;
    // The end test comes first, so an empty file has no lines.
    while (!file.atEnd())
        lines.emplace_back(file.readLine());
    file.close();
    take(std::move(lines), file.permissions());
}

void ReminderFile::take(std::vector<std::string> lines, mode_t permissions)
{
    lines_ = std::move(lines);
    permissions_ = permissions;
    reminders_.clear();
    std::unordered_set<std::string> named;
    for (const std::string& line : lines_) {
        std::optional<Reminder> reminder = ParseReminderLine(line);
        if (reminder && named.insert(reminder->header).second)
            reminders_.push_back(std::move(*reminder));
    }
}

const std::vector<Reminder>& ReminderFile::reminders() const
{
    return reminders_;
}

std::optional<DueTime> ReminderFile::dueOf(std::string_view header) const
{
    const auto found = std::find_if(reminders_.begin(), reminders_.end(),
                                    [&](const Reminder& r) { return r.header == header; });
    return found == reminders_.end() ? std::nullopt : std::optional<DueTime>(found->due);
}

void ReminderFile::set(const std::string& header, DueTime due)
{
    if (BreaksTheFile(header) || !IsListedHeader(header) || !IsWritableDueTime(due))
        throw InOutError(InOutError::RefusedText);
    change(header, due);
}

std::optional<DueTime> ReminderFile::remove(const std::string& header)
{
    return change(header, std::nullopt);
}

std::optional<DueTime> ReminderFile::change(const std::string& header,
                                            const std::optional<DueTime>& due)
{
    read();
    const std::optional<DueTime> had = dueOf(header);
    if (!had && !due)
        return had;
    std::vector<std::string> lines;
    lines.reserve(lines_.size() + 1);
    bool placed = false;
    for (const std::string& line : lines_) {
        const std::optional<Reminder> reminder = ParseReminderLine(line);
        if (!reminder || reminder->header != header) {
            lines.push_back(line);
        } else if (due && !placed) {
            // In the place of the old one, so the file changes no more than it must.
            lines.push_back(ReminderLineOf({*due, header}));
            placed = true;
        }
    }
    if (due && !placed)
        lines.push_back(ReminderLineOf({*due, header}));
    const std::string folder = ReplaceFile(TargetOf(fileName_), permissions_, [&](TextFile& out) {
        for (const std::string& line : lines)
            out.writeLine(line);
    });
    take(std::move(lines), permissions_);
    SyncFolder(folder);
    return had;
}
