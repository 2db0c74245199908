#include "store/merge/CopyFiles.h"

#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "store/merge/WholeFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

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

} // namespace

std::optional<std::string> ReadConflictCopy(const std::string& path)
{
    // A FIFO or a device would be refused as a failure to read; it is no
    // failure, only no card file.
    struct stat status = {};
    if (posix::Stat(path, status) && !S_ISREG(status.st_mode))
        return std::nullopt;
    // A card file holds no byte 0 anywhere, even after a Ctrl-Z, while most
    // other files hold many; a picture may well hold a Ctrl-Z first.
    std::optional<std::string> bytes = ReadWholeFile(path, LargestCopy);
    if (bytes && bytes->find('\0') != std::string::npos)
        return std::nullopt;
    return bytes;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr)
        throw InOutError(InOutError::codeForErrno(errno));
    while (const dirent* entry = ::readdir(entries))
        names.emplace_back(entry->d_name);
    ::closedir(entries);
    std::sort(names.begin(), names.end());
    return names;
}

std::string KeepMergedCopy(const std::string& copyPath, const std::string& keptFolder)
{
    MakeFolderPath(keptFolder);
    const std::string name = NameOf(copyPath);
    std::string kept = JoinPath(keptFolder, name);
    for (int number = 2; Taken(kept); ++number)
        kept = JoinPath(keptFolder, name + "." + std::to_string(number));
    posix::Rename(copyPath, kept);
    SyncFolder(keptFolder);
    SyncFolder(FolderOf(copyPath));
    return kept;
}

bool PutCopyBack(const std::string& keptPath, const std::string& copyPath)
{
    if (Taken(copyPath) || !Taken(keptPath))
        return false;
    posix::Rename(keptPath, copyPath);
    SyncFolder(FolderOf(copyPath));
    SyncFolder(FolderOf(keptPath));
    return true;
}
