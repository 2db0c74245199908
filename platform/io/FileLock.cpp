#include "FileLock.h"

#include "InOutError.h"
#include "PosixCalls.h"

#include <fcntl.h>

FileLock::~FileLock()
{
    if (fd_ >= 0)
        posix::CloseQuietly(fd_);
}

void FileLock::acquire(const std::string& path)
{
    if (held())
        return;
    // Opened for writing: some network file systems lock only such files.
    const int fd = posix::Open(path, O_RDWR | O_CREAT, 0600);
    bool locked = false;
    try {
        locked = posix::TryLockExclusive(fd);
    } catch (...) {
        posix::CloseQuietly(fd);
        throw;
    }
    if (!locked) {
        posix::CloseQuietly(fd);
        throw InOutError(InOutError::kHeldByOtherCopy);
    }
    fd_ = fd;
}
