/*
 * Joins and splits slash-separated paths as plain text, and makes or syncs folders through the
 * posix wrappers.
 */
#include "Folders.h"

#include "PosixCalls.h"

#include <fcntl.h>

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at index 0 is the root: "/a" gives "/", where substr(0, 0) would be empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void MakeFolderIfMissing(const std::string& path)
{
    struct stat status {
    };
    if (!posix::Stat(path, status))
        posix::MakeFolder(path);
}

void MakeFolderPath(const std::string& path)
{
    // Starting at 1 skips a leading slash, so "/a/b" makes "/a" here and "/a/b" in the last call.
    for (auto slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        MakeFolderIfMissing(path.substr(0, slash));
    MakeFolderIfMissing(path);
}

void SyncFolder(const std::string& path)
{
    const int fd = posix::Open(path, O_RDONLY | O_DIRECTORY);
    try {
        posix::Sync(fd);
    } catch (...) {
        // Without this the descriptor would stay open when Sync throws.
        posix::CloseQuietly(fd);
        throw;
    }
    posix::Close(fd);
}
