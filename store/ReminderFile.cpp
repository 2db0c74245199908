#include "store/ReminderFile.h"

#include "platform/io/FileReplacement.h"
#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFile.h"
#include "store/format/CardFileBytes.h"
#include "store/merge/ReminderBase.h"
#include "store/merge/WholeFile.h"
#include "store/reminder/ReminderLine.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace
{

constexpr char ReminderFileName[] = "reminders.txt";
constexpr mode_t NewFileMode = 0600;
// The shortest line that holds a reminder: the time, the TAB, one byte.
constexpr std::size_t ShortestLine = 22;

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

ReminderFile::~ReminderFile() = default;

void ReminderFile::keepBaseAt(const std::string& path)
{
    base_ = path.empty() ? nullptr : std::make_unique<ReminderBase>(path);
}

void ReminderFile::readLines(const std::function<void(std::string_view line)>& take)
{
    struct stat status = {};
    if (!posix::Stat(fileName_, status)) {
        permissions_ = NewFileMode;
        return;
    }
    TextFile file;
    file.openForReading(fileName_);
    // The end test comes first, so an empty file has no lines.
    while (!file.atEnd())
        take(file.readLine());
    file.close();
    permissions_ = file.permissions();
}

void ReminderFile::read()
{
    std::string headers;
    std::vector<Entry> entries;
    // Read aside, so a failure leaves what was read before.
    headers_.swap(headers);
    entries_.swap(entries);
    try {
        struct stat status = {};
        clear(posix::Stat(fileName_, status) ? static_cast<std::size_t>(status.st_size) : 0);
        readLines([this](std::string_view line) { index(line); });
    } catch (...) {
        headers_.swap(headers);
        entries_.swap(entries);
        throw;
    }
    dropLaterLinesOfACard();
    keepBase();
}

void ReminderFile::keepBase() noexcept
{
    if (base_ == nullptr)
        return;
    try {
        struct stat status = {};
        if (!posix::Stat(fileName_, status))
            return;
        const std::optional<std::string> bytes =
            ReadWholeFile(fileName_, std::numeric_limits<std::size_t>::max());
        base_->read(*bytes);
    } catch (const InOutError&) {
        // The reminders were read; the base waits for the next read.
    }
}

void ReminderFile::clear(std::size_t fileBytes)
{
    headers_.clear();
    entries_.clear();
    // Reserved, not touched: a file of many reminders is indexed without
    // growing the buffers again and again.
    headers_.reserve(fileBytes);
    entries_.reserve(fileBytes / ShortestLine);
}

void ReminderFile::index(std::string_view line)
{
    const std::optional<ReminderLineParts> parts = ParseReminderLine(line);
    if (!parts)
        return;
    entries_.push_back({parts->when, static_cast<std::uint32_t>(headers_.size()),
                        static_cast<std::uint32_t>(parts->header.size())});
    headers_.append(parts->header);
}

// Sorted by header, a card's lines come together, its first one first.
void ReminderFile::dropLaterLinesOfACard()
{
    std::vector<std::uint32_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return headerOf(entries_[a]) < headerOf(entries_[b]);
    });
    std::vector<bool> later(entries_.size(), false);
    bool any = false;
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (headerOf(entries_[order[i]]) == headerOf(entries_[order[i - 1]]))
            any = later[order[i]] = true;
    }
    if (!any)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!later[i])
            entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
}

std::string_view ReminderFile::headerOf(const Entry& entry) const
{
    return std::string_view(headers_).substr(entry.start, entry.length);
}

void ReminderFile::forEach(const Visitor& visit) const
{
    for (const Entry& entry : entries_)
        visit(entry.when, headerOf(entry));
}

std::optional<Schedule> ReminderFile::of(std::string_view header) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return headerOf(entry) == header; });
    return found == entries_.end() ? std::nullopt : std::optional<Schedule>(found->when);
}

void ReminderFile::set(const std::string& header, const Schedule& when)
{
    if (BreaksTheFile(header) || !IsListedHeader(header) || !IsWritableSchedule(when))
        throw InOutError(InOutError::RefusedText);
    change(header, when);
}

std::optional<Schedule> ReminderFile::remove(const std::string& header)
{
    return change(header, std::nullopt);
}

std::optional<Schedule> ReminderFile::change(const std::string& header,
                                             const std::optional<Schedule>& due)
{
    std::vector<std::string> lines;
    std::optional<Schedule> had;
    bool placed = false;
    readLines([&](std::string_view line) {
        const std::optional<ReminderLineParts> parts = ParseReminderLine(line);
        if (!parts || parts->header != header) {
            lines.emplace_back(line);
            return;
        }
        if (!had)
            had = parts->when;
        // In the place of the first one, so the file changes no more than it must.
        if (due && !placed)
            lines.push_back(ReminderLineOf(*due, header));
        placed = true;
    });
    const bool changes = had || due;
    if (due && !placed)
        lines.push_back(ReminderLineOf(*due, header));
    std::optional<std::string> folder;
    if (changes) {
        if (base_ != nullptr) {
            std::string bytes;
            for (const std::string& line : lines)
                bytes.append(line).append(CrLf);
            base_->writingOwn(bytes);
        }
        folder = ReplaceFile(TargetOf(fileName_), permissions_, [&](TextFile& out) {
            for (const std::string& line : lines)
                out.writeLine(line);
            return true;
        });
    }
    // What the file holds now, whether it changed or not.
    clear(0);
    for (const std::string& line : lines)
        index(line);
    dropLaterLinesOfACard();
    if (folder)
        SyncFolder(*folder);
    return had;
}
