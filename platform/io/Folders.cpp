#include "platform/io/Folders.h"

#include "platform/io/PosixCalls.h"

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
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void MakeFolderPath(const std::string& path)
{
    // Looked at from the inside out, so a path that exists costs one call.
    struct stat status = {};
    if (posix::Stat(path, status))
        return;
    const std::string parent = FolderOf(path);
    if (parent != path && parent != ".")
        MakeFolderPath(parent);
    posix::MakeFolder(path);
    // Until its parent is on disk, a power cut may take the new folder away
    // with everything put into it since.
    SyncFolder(parent);
}

void SyncFolder(const std::string& path)
{
    const int fd = posix::Open(path, O_RDONLY | O_DIRECTORY);
    try {
        posix::Sync(fd);
    } catch (...) {
        posix::CloseQuietly(fd);
        throw;
    }
    posix::Close(fd);
}
