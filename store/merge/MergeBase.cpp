#include "MergeBase.h"

#include "CardFileBytes.h"
#include "Folders.h"
#include "InOutError.h"
#include "PosixCalls.h"
#include "WholeFile.h"

#include <cstdio>
#include <limits>

namespace
{

// A stamp file is one short line; a longer one is not read.
constexpr std::size_t StampLimit = 128;

} // namespace

MergeBase::MergeBase(std::string path) : path_(std::move(path)), stampPath_(path_ + ".stamp") {}

std::optional<MergeBase::Stamp> MergeBase::stampOf(const std::string& file)
{
    struct stat status = {};
    if (!posix::Stat(file, status))
        return std::nullopt;
    return Stamp{
        static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_size),
        static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

const std::optional<MergeBase::Stamp>& MergeBase::kept()
{
    if (!stampRead_) {
        stampRead_ = true;
        struct stat status = {};
        if (posix::Stat(stampPath_, status)) {
            const std::optional<std::string> text = ReadWholeFile(stampPath_, StampLimit);
            Stamp stamp;
            if (text && std::sscanf(text->c_str(), "%llu %lld %lld", &stamp.file, &stamp.length,
                                    &stamp.changedNs) == 3)
                stamp_ = stamp;
        }
    }
    return stamp_;
}

void MergeBase::keepStamp(const std::string& file)
{
    stamp_ = stampOf(file);
    stampRead_ = true;
    if (!stamp_)
        throw InOutError(InOutError::FileNotFound);
    char text[80];
    const int length = std::snprintf(text, sizeof text, "%llu %lld %lld\n", stamp_->file,
                                     stamp_->length, stamp_->changedNs);
    WriteToFile(stampPath_, std::string_view(text, static_cast<std::size_t>(length)),
                FileWrite::Replace);
}

void MergeBase::forget() noexcept
{
    stamp_.reset();
    stampRead_ = true;
    posix::RemoveQuietly(stampPath_);
}

bool MergeBase::current(const std::string& file)
{
    if (path_.empty())
        return false;
    try {
        const std::optional<Stamp> now = stampOf(file);
        return now && kept() && *now == *kept();
    } catch (const InOutError&) {
        return false;
    }
}

void MergeBase::follow(const std::string& file) noexcept
{
    if (path_.empty() || current(file))
        return;
    try {
        // The stamp goes first, so a base half replaced is never taken for
        // current.
        forget();
        MakeFolderPath(FolderOf(path_));
        CopyWholeFile(file, path_);
        keepStamp(file);
    } catch (const InOutError&) {
        forget();
    }
}

void MergeBase::appendLines(const std::string& file,
                            const std::vector<std::string_view>& lines) noexcept
{
    if (path_.empty())
        return;
    try {
        forget();
        std::string bytes;
        for (const std::string_view line : lines)
            bytes.append(line).append({CarriageReturn, LineFeed});
        WriteToFile(path_, bytes, FileWrite::Append);
        keepStamp(file);
    } catch (const InOutError&) {
        forget();
    }
}

std::optional<std::string> MergeBase::read() const
{
    struct stat status = {};
    if (path_.empty() || !posix::Stat(path_, status))
        return std::nullopt;
    return ReadWholeFile(path_, std::numeric_limits<std::size_t>::max());
}
