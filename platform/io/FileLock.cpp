#include "platform/io/FileLock.h"

#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"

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
    take(posix::Open(path, O_RDWR | O_CREAT, 0600));
}

void FileLock::acquireIn(int folder, const std::string& name)
{
    if (held())
        return;
    take(posix::OpenAt(folder, name, O_RDWR | O_CREAT | O_NOFOLLOW, 0600));
}

// Keeps fd when its lock is taken, else closes it.
void FileLock::take(int fd)
{
    bool locked = false;
    try {
        locked = posix::TryLockExclusive(fd);
    } catch (...) {
        posix::CloseQuietly(fd);
        throw;
    }
    if (!locked) {
        posix::CloseQuietly(fd);
        throw InOutError(InOutError::HeldByOtherCopy);
    }
    fd_ = fd;
}
