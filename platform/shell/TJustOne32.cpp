#include "TJustOne32.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Opens path as a folder only when it is a real folder (not a link to one)
// that belongs to this user and that nobody else may read, write or enter.
// The checks run on the opened descriptor, so the folder cannot be swapped
// between the check and its use.
int openPrivateFolder(const std::string& path)
{
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return -1;
    struct stat status {
    };
    if (fstat(folder, &status) != 0 || status.st_uid != geteuid() ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        close(folder);
        errno = EPERM;
        return -1;
    }
    return folder;
}

bool isAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// The lock file itself is never followed through a link either, so nobody
// can make this program create or lock a file of their choosing.
int openLockFile(const std::string& title)
{
    const int folder = OpenInstanceLockFolder();
    if (folder < 0)
        return -1;
    const int lockFile = openat(folder, (title + ".lock").c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const int openError = errno;
    close(folder);
    errno = openError;
    return lockFile;
}

} // namespace

int OpenInstanceLockFolder()
{
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (isAbsolutePath(runtimeFolder)) {
        const int folder = openPrivateFolder(runtimeFolder);
        if (folder >= 0)
            return folder;
    }
    const char* tempFolder = std::getenv("TMPDIR");
    const std::string ownFolder = std::string(isAbsolutePath(tempFolder) ? tempFolder : "/tmp") +
                                  "/tindalor-" + std::to_string(geteuid());
    if (mkdir(ownFolder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return -1;
    return openPrivateFolder(ownFolder);
}

TJustOne32::TJustOne32(const std::string& title)
{
    lockFile_ = openLockFile(title);
    if (lockFile_ >= 0) {
        if (flock(lockFile_, LOCK_EX | LOCK_NB) == 0)
            return;
        const int lockError = errno;
        close(lockFile_);
        lockFile_ = -1;
        alreadyRunning_ = lockError == EWOULDBLOCK;
        if (alreadyRunning_)
            return;
        errno = lockError;
    }
    std::cerr << title << ": cannot take the instance lock (" << std::strerror(errno)
              << "); a second copy will not be noticed\n";
}

TJustOne32::~TJustOne32()
{
    if (lockFile_ >= 0)
        close(lockFile_);
}
