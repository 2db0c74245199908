#include "store/merge/CopyFiles.h"

#include "platform/io/FileReplacement.h"
#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "store/merge/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace
{

// Far above a card file of a million cards; a larger copy is not one the
// program wrote.
constexpr std::size_t LargestCopy = 512u * 1024 * 1024;

bool Taken(const std::string& path)
{
    struct stat status = {};
    return posix::LinkStat(path, status);
}

bool IsOwnPlainFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == posix::OwnUser();
}

// Puts bytes into a new file at kept, private to the user and on disk, for
// the caller to put its folder on disk before the original goes, so a cut
// or a failure at any step leaves the original where it was. Linked into
// its name, never renamed: a file that took the name meanwhile is kept.
void CopyAcross(std::string_view bytes, const std::string& kept)
{
    const std::string newName = NewFileFor(kept);
    posix::RemoveIfPresent(newName);
    OpenFile out(posix::Open(newName, O_WRONLY | O_CREAT | O_EXCL, 0600));
    MadeFile made(newName);
    posix::WriteAll(out.fd(), bytes.data(), bytes.size());
    posix::Sync(out.fd());
    out.close();
    posix::Link(newName, kept);
    posix::RemoveIfPresent(newName);
    made.keep();
}

// Moves the file at from to to: renamed, or where the two lie on different
// file systems, copied (bytes, when given, are what it holds) and only then
// removed.
void Move(const std::string& from, const std::string& to,
          const std::optional<std::string_view>& bytes = std::nullopt)
{
    try {
        posix::Rename(from, to);
    } catch (const InOutError& error) {
        if (error.code() != InOutError::codeForErrno(EXDEV))
            throw;
        const std::optional<std::string> read =
            bytes ? std::nullopt : ReadWholeFile(from, std::numeric_limits<std::size_t>::max());
        CopyAcross(bytes ? *bytes : *read, to);
        SyncFolder(FolderOf(to));
        posix::RemoveIfPresent(from);
    }
    SyncFolder(FolderOf(to));
    SyncFolder(FolderOf(from));
}

} // namespace

std::optional<std::string> ReadConflictCopy(const std::string& path)
{
    // Anyone who shares the synced folder can put a file there under a
    // copy's name, so only what the user's own sync tool would leave is
    // read: a plain file of theirs, under that name itself. A link is never
    // followed (it could lead to any file the user can read), and a FIFO or
    // a device is not even opened.
    OpenFile folder(posix::OpenFolder(FolderOf(path)));
    const std::string name = NameOf(path);
    struct stat seen = {};
    if (!posix::LinkStatAt(folder.fd(), name, seen) || !IsOwnPlainFile(seen))
        return std::nullopt;
    int fd = -1;
    try {
        fd = posix::OpenAt(folder.fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    } catch (const InOutError& error) {
        // Put in its place since it was looked at.
        if (error.code() == InOutError::codeForErrno(ELOOP))
            return std::nullopt;
        throw;
    }
    OpenFile file(fd);
    struct stat opened = {};
    posix::StatOpen(file.fd(), opened);
    if (!IsOwnPlainFile(opened) || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)
        return std::nullopt;
    std::optional<std::string> bytes =
        ReadOpenFile(file.fd(), static_cast<std::size_t>(opened.st_size), LargestCopy);
    // A card file holds no byte 0 anywhere, even after a Ctrl-Z, while most
    // other files hold many; a picture may well hold a Ctrl-Z first.
    if (!bytes || bytes->find('\0') != std::string::npos)
        return std::nullopt;
    file.close();
    return bytes;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names = posix::FolderNames(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::string KeepMergedCopy(const std::string& copyPath, std::string_view bytes,
                           const std::string& keptFolder)
{
    MakeFolderPath(keptFolder);
    const std::string name = NameOf(copyPath);
    std::string kept = JoinPath(keptFolder, name);
    for (int number = 2; Taken(kept); ++number)
        kept = JoinPath(keptFolder, name + "." + std::to_string(number));
    Move(copyPath, kept, bytes);
    return kept;
}

bool PutCopyBack(const std::string& keptPath, const std::string& copyPath)
{
    if (Taken(copyPath) || !Taken(keptPath))
        return false;
    Move(keptPath, copyPath);
    return true;
}
