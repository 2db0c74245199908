#include "platform/shell/TJustOne32.h"

#include "platform/io/FileLock.h"
#include "platform/io/InOutError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Opens path as a folder only when it is a real folder (not a link to one)
// that belongs to this user and that nobody else may read, write or enter.
// The checks run on the opened descriptor, so the folder cannot be swapped
// between the check and its use.
int OpenPrivateFolder(const std::string& path)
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

bool IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// The private folder the locks live in: $XDG_RUNTIME_DIR when it is a folder
// of this user that nobody else may enter, else ${TMPDIR:-/tmp}/tindalor-<uid>,
// made with mode 0700 when missing. Returns an open descriptor of the folder,
// or -1 with errno set when neither is safe to use.
int OpenInstanceLockFolder()
{
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (IsAbsolutePath(runtimeFolder)) {
        const int folder = OpenPrivateFolder(runtimeFolder);
        if (folder >= 0)
            return folder;
    }
    const char* tempFolder = std::getenv("TMPDIR");
    const std::string ownFolder = std::string(IsAbsolutePath(tempFolder) ? tempFolder : "/tmp") +
                                  "/tindalor-" + std::to_string(geteuid());
    if (mkdir(ownFolder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return -1;
    return OpenPrivateFolder(ownFolder);
}

void ReportNoLock(const std::string& title, const char* reason)
{
    std::cerr << title << ": cannot take the instance lock (" << reason
              << "); a second copy will not be noticed\n";
}

} // namespace

TJustOne32::TJustOne32(const std::string& title)
{
    const int folder = OpenInstanceLockFolder();
    if (folder < 0) {
        ReportNoLock(title, std::strerror(errno));
        return;
    }
    try {
        auto lock = std::make_shared<FileLock>();
        lock->acquireIn(folder, title + ".lock");
        held_ = std::move(lock);
    } catch (const InOutError& error) {
        alreadyRunning_ = error.code() == InOutError::HeldByOtherCopy;
        if (!alreadyRunning_)
            ReportNoLock(title, error.what());
    }
    close(folder);
}

TJustOne32::~TJustOne32() = default;
