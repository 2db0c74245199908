#include "store/merge/MergeBase.h"

#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "store/merge/WholeFile.h"

#include <cstdio>
#include <limits>

namespace
{

// The stamp file is two short lines; a longer one is not read.
constexpr std::size_t StampFileLimit = 256;

} // namespace

MergeBase::MergeBase(std::string path) : path_(std::move(path)), stampPath_(path_ + ".stamp") {}

std::optional<MergeBase::Stamp> MergeBase::stampOf(const std::string& file)
{
    struct stat status = {};
    if (!posix::Stat(file, status))
        return std::nullopt;
    return StampOfStatus(status);
}

MergeBase::Stamps& MergeBase::stamps()
{
    if (stamps_)
        return *stamps_;
    stamps_.emplace();
    struct stat status = {};
    if (!posix::Stat(stampPath_, status))
        return *stamps_;
    const std::optional<std::string> text = ReadWholeFile(stampPath_, StampFileLimit);
    if (!text)
        return *stamps_;
    // Each line: a letter for which stamp, then its three numbers.
    std::size_t at = 0;
    while (at < text->size()) {
        char which = 0;
        Stamp stamp;
        int used = 0;
        if (std::sscanf(text->c_str() + at, "%c %llu %lld %lld\n%n", &which, &stamp.file,
                        &stamp.length, &stamp.changedNs, &used) != 4 ||
            used == 0)
            break;
        (which == 'b' ? stamps_->copied : stamps_->own) = stamp;
        at += static_cast<std::size_t>(used);
    }
    return *stamps_;
}

void MergeBase::keepStamps()
{
    std::string text;
    const auto line = [&](char which, const std::optional<Stamp>& stamp) {
        if (!stamp)
            return;
        char buffer[96];
        const int length = std::snprintf(buffer, sizeof buffer, "%c %llu %lld %lld\n", which,
                                         stamp->file, stamp->length, stamp->changedNs);
        text.append(buffer, static_cast<std::size_t>(length));
    };
    if (!folderMade_) {
        MakeFolderPath(FolderOf(path_));
        folderMade_ = true;
    }
    line('b', stamps_->copied);
    line('o', stamps_->own);
    WriteToFile(stampPath_, text, FileWrite::Replace);
}

void MergeBase::forget() noexcept
{
    stamps_ = Stamps();
    posix::RemoveQuietly(stampPath_);
    posix::RemoveQuietly(path_);
}

void MergeBase::wroteOwn(const std::string& file) noexcept
{
    if (path_.empty())
        return;
    try {
        stamps().own = stampOf(file);
        keepStamps();
    } catch (const InOutError&) {
        forget();
    }
}

void MergeBase::read(const std::string& file) noexcept
{
    if (path_.empty())
        return;
    try {
        const std::optional<Stamp> now = stampOf(file);
        Stamps& kept = stamps();
        if (!now || now == kept.own || now == kept.copied)
            return;
        // Taken for not current before the copy starts, so a base half
        // written is never taken for one.
        kept.copied.reset();
        keepStamps();
        CopyWholeFile(file, path_);
        kept.copied = now;
        keepStamps();
    } catch (const InOutError&) {
        forget();
    }
}

void MergeBase::take(std::string_view bytes) noexcept
{
    if (path_.empty())
        return;
    try {
        stamps().copied.reset();
        keepStamps();
        WriteToFile(path_, bytes, FileWrite::Replace);
    } catch (const InOutError&) {
        forget();
    }
}

bool MergeBase::isOwn(const std::string& file)
{
    if (path_.empty())
        return false;
    const std::optional<Stamp> stamp = stampOf(file);
    return stamp && stamp == stamps().own;
}

void MergeBase::restore(const std::optional<std::string>& bytes) noexcept
{
    if (bytes)
        take(*bytes);
    else
        forget();
}

std::optional<std::string> MergeBase::bytes() const
{
    struct stat status = {};
    if (path_.empty() || !posix::Stat(path_, status))
        return std::nullopt;
    return ReadWholeFile(path_, std::numeric_limits<std::size_t>::max());
}
