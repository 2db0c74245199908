#include "store/merge/ReminderBase.h"

#include "platform/io/ByteHash.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFile.h"
#include "store/merge/WholeFile.h"

#include <cinttypes>
#include <cstdio>

namespace
{

constexpr char BaseName[] = "reminders.base";
// The two hashes, sixteen digits and a line end each; a longer file is not one of ours.
constexpr std::size_t OwnFileLimit = 64;
// Far above ten thousand reminders; a larger file is not taken for a base.
constexpr std::size_t LargestBase = 64u * 1024 * 1024;

std::uint64_t HashOf(std::string_view bytes)
{
    ByteHash hash;
    hash.add(bytes);
    return hash.value();
}

std::optional<std::string> ReadIfThere(const std::string& path, std::size_t limit)
{
    struct stat status = {};
    if (!posix::Stat(path, status))
        return std::nullopt;
    return ReadWholeFile(path, limit);
}

void WriteDurably(const std::string& path, std::string_view bytes)
{
    MakeFolderPath(FolderOf(path));
    SyncFolder(*ReplaceFile(path, 0600, [&](TextFile& out) {
        out.writeBytes(bytes);
        return true;
    }));
}

} // namespace

ReminderBase::ReminderBase(std::string path)
    : path_(std::move(path)), ownPath_(path_.empty() ? std::string() : path_ + ".own")
{
}

std::string ReminderBase::besideCardBase(const std::string& cardBase)
{
    return cardBase.empty() ? std::string() : JoinPath(FolderOf(cardBase), BaseName);
}

void ReminderBase::writingOwn(std::string_view bytes) noexcept
{
    if (path_.empty())
        return;
    try {
        // The one written before stays known: a cut may leave it in place.
        std::string own;
        if (const std::optional<std::string> had = ReadIfThere(ownPath_, OwnFileLimit)) {
            const std::size_t end = had->find('\n');
            own = had->substr(0, end == std::string::npos ? had->size() : end + 1);
        }
        char line[24];
        std::snprintf(line, sizeof line, "%016" PRIx64 "\n", HashOf(bytes));
        WriteDurably(ownPath_, line + own);
    } catch (const InOutError&) {
        forget();
    }
}

bool ReminderBase::isOwn(std::string_view bytes) const noexcept
{
    if (path_.empty())
        return false;
    try {
        const std::optional<std::string> own = ReadIfThere(ownPath_, OwnFileLimit);
        char line[24];
        std::snprintf(line, sizeof line, "%016" PRIx64 "\n", HashOf(bytes));
        return own && own->find(line) != std::string::npos;
    } catch (const InOutError&) {
        return false;
    }
}

void ReminderBase::read(std::string_view bytes) noexcept
{
    if (path_.empty() || isOwn(bytes) || bytes.size() > LargestBase)
        return;
    const std::optional<std::string> had = this->bytes();
    if (had ? *had == bytes : ownNoted())
        return;
    take(bytes);
}

bool ReminderBase::ownNoted() const noexcept
{
    try {
        struct stat status = {};
        return posix::Stat(ownPath_, status);
    } catch (const InOutError&) {
        return true;
    }
}

void ReminderBase::take(std::string_view bytes) noexcept
{
    if (path_.empty())
        return;
    try {
        WriteDurably(path_, bytes);
        // Made with the first base, so a later failure to note a write finds
        // it there and the base counts as dropped. After it: a cut between
        // the two must not leave a dropped base at the first start.
        if (!ownNoted())
            WriteDurably(ownPath_, "");
    } catch (const InOutError&) {
        forget();
    }
}

void ReminderBase::restore(const std::optional<std::string>& bytes) noexcept
{
    if (bytes)
        take(*bytes);
    else
        forget();
}

std::optional<std::string> ReminderBase::bytes() const noexcept
{
    if (path_.empty())
        return std::nullopt;
    try {
        return ReadIfThere(path_, LargestBase);
    } catch (const InOutError&) {
        return std::nullopt;
    }
}

void ReminderBase::forget() noexcept
{
    posix::RemoveQuietly(path_);
}
