/*
 * Carries file work to the current FileSystem and turns its -1 and errno into InOutError. A
 * typical function first runs Check, where the hook may make the call fail before it happens, then
 * makes the call through Retrying, which repeats it on EINTR and throws on other failures. Where a
 * missing file or a held lock is an answer rather than an error, the function reads errno itself.
 * The two Quietly functions skip the hook and drop errors, so they can run while another exception
 * is on its way.
 */
#include "platform/io/PosixCalls.h"

#include "platform/io/FileSystem.h"
#include "platform/io/InOutError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace posix
{
namespace
{

// Null means no hook. One pointer serves the whole program, so a hook stays in force until
// SetCallHook is given another or null.
CallHook callHook = nullptr;

FileSystem& Calls()
{
    return CurrentFileSystem();
}

// Returns the errno the hook wants the call to fail with, or 0 to let it go ahead. It does not
// throw, which suits callers that must clean up first or may not throw.
int BeforeCall(const char* name, const char* path = nullptr, Access access = Access::Reads)
{
    return callHook ? callHook(name, path, access) : 0;
}

[[noreturn]] void Fail(int err)
{
    throw InOutError(InOutError::codeForErrno(err));
}

void Check(const char* name, const char* path = nullptr, Access access = Access::Reads)
{
    // The hook's errno takes the same way as a real one: ENOSPC returned for "write" raises code
    // 112, with nothing written by that call.
    if (const int injected = BeforeCall(name, path, access))
        Fail(injected);
}

// Runs call until it is not interrupted; throws on any other failure.
template <typename Call> auto Retrying(Call call)
{
    for (;;) {
        const auto result = call();
        // Results other than -1 count as success, so this fits calls that return a descriptor, a
        // byte count or an offset as well as those that return 0.
        if (result != -1)
            return result;
        if (errno != EINTR)
            Fail(errno);
    }
}

bool Changes(int flags)
{
    // O_RDONLY is zero on Linux and cannot be tested for, so reading is what is left when none of
    // these flags is set. O_CREAT counts as a change even with read-only access, as it may make a
    // file.
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

using StatCall = int (FileSystem::*)(const char*, struct stat*);

// Gives false only for ENOENT; a folder that may not be searched, for one, throws instead of
// passing for a missing file.
bool StatBy(StatCall call, const char* name, const std::string& path, struct stat& status)
{
    Check(name, path.c_str(), Access::Reads);
    if ((Calls().*call)(path.c_str(), &status) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    Fail(errno);
}

} // namespace

void SetCallHook(CallHook hook)
{
    callHook = hook;
}

int Open(const std::string& path, int flags, mode_t mode)
{
    Check("open", path.c_str(), Changes(flags) ? Access::Changes : Access::Reads);
    // O_CLOEXEC keeps the descriptor from leaking into a program started later by exec.
    return Retrying([&] { return Calls().open(path.c_str(), flags | O_CLOEXEC, mode); });
}

int OpenAt(int folder, const std::string& name, int flags, mode_t mode)
{
    // The hook is told the bare name, not the folder it is looked up in.
    Check("openat", name.c_str(), Changes(flags) ? Access::Changes : Access::Reads);
    return Retrying([&] { return Calls().openat(folder, name.c_str(), flags | O_CLOEXEC, mode); });
}

int OpenPlainFile(const std::string& path, int flags, mode_t mode, struct stat* status)
{
    // Without waiting, so a FIFO with no one at its other end cannot hold the
    // open up; a plain file ignores the flag.
    const int fd = Open(path, flags | O_NONBLOCK, mode);
    // A file this call made is plain, and one to remove when anything fails.
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
        return fd;
    struct stat own = {};
    // The check of the file type needs a status even when the caller wants none.
    if (status == nullptr)
        status = &own;
    // BeforeCall rather than Check, which would throw here and leave fd open.
    int err = BeforeCall("fstat");
    if (err == 0 && Calls().fstat(fd, status) == -1)
        err = errno;
    if (err == 0 && S_ISREG(status->st_mode))
        return fd;
    // The caller never gets to see fd, so it is closed before either throw; err was saved above
    // because this close may change errno.
    CloseQuietly(fd);
    if (err != 0)
        Fail(err);
    // The open itself worked, so there is no errno to map: a folder or a device is reported as
    // access denied.
    throw InOutError(InOutError::AccessDenied);
}

std::vector<std::string> FolderNames(const std::string& path)
{
    Check("opendir", path.c_str(), Access::Reads);
    std::vector<std::string> names;
    Retrying([&] { return Calls().listFolder(path.c_str(), names); });
    return names;
}

int OpenFolder(const std::string& path)
{
    return Open(path, O_RDONLY | O_DIRECTORY);
}

void Close(int fd)
{
    Check("close");
    // Not repeated on EINTR: Linux releases the descriptor either way.
    if (Calls().close(fd) == -1 && errno != EINTR)
        Fail(errno);
}

void CloseQuietly(int fd) noexcept
{
    Calls().close(fd);
}

std::size_t Read(int fd, char* buffer, std::size_t size)
{
    Check("read");
    // May be fewer bytes than asked for, and 0 at the end of the file. Retrying has dealt with -1,
    // so the cast cannot turn a failure into a huge size.
    return static_cast<std::size_t>(Retrying([&] { return Calls().read(fd, buffer, size); }));
}

std::size_t ReadAt(int fd, char* buffer, std::size_t size, off_t offset)
{
    Check("pread");
    return static_cast<std::size_t>(
        Retrying([&] { return Calls().pread(fd, buffer, size, offset); }));
}

void WriteAll(int fd, const char* data, std::size_t size)
{
    // One write may take only part of the data: if 4 of 10 bytes go out, the next round offers the
    // other 6. The hook is asked before each round, so a failure can come with some bytes already
    // written. A size of 0 makes no call.
    while (size > 0) {
        Check("write");
        const auto written =
            static_cast<std::size_t>(Retrying([&] { return Calls().write(fd, data, size); }));
        data += written;
        size -= written;
    }
}

off_t SeekToEnd(int fd)
{
    Check("lseek");
    return Retrying([&] { return Calls().lseek(fd, 0, SEEK_END); });
}

void SeekTo(int fd, off_t offset)
{
    Check("lseek");
    Retrying([&] { return Calls().lseek(fd, offset, SEEK_SET); });
}

void Truncate(int fd, off_t length)
{
    Check("ftruncate");
    Retrying([&] { return Calls().ftruncate(fd, length); });
}

void TruncatePath(const std::string& path, off_t length)
{
    Check("truncate", path.c_str(), Access::Changes);
    Retrying([&] { return Calls().truncate(path.c_str(), length); });
}

void Sync(int fd)
{
    Check("fsync");
    Retrying([&] { return Calls().fsync(fd); });
}

void StartWriteback(int fd, off_t offset, off_t length) noexcept
{
    // A failure is dropped, from the hook or from the call, as this is only a hint and may not
    // throw.
    if (BeforeCall("sync_file_range") == 0)
        Calls().startWriteback(fd, offset, length);
}

void SetPermissions(int fd, mode_t mode)
{
    Check("fchmod");
    Retrying([&] { return Calls().fchmod(fd, mode); });
}

bool Stat(const std::string& path, struct stat& status)
{
    return StatBy(&FileSystem::stat, "stat", path, status);
}

bool LinkStat(const std::string& path, struct stat& status)
{
    return StatBy(&FileSystem::lstat, "lstat", path, status);
}

bool LinkStatAt(int folder, const std::string& name, struct stat& status)
{
    Check("fstatat", name.c_str(), Access::Reads);
    // Without following links, so a link is described itself, even one that points nowhere.
    if (Calls().fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    Fail(errno);
}

void StatOpen(int fd, struct stat& status)
{
    Check("fstat");
    Retrying([&] { return Calls().fstat(fd, &status); });
}

uid_t OwnUser()
{
    return ::geteuid();
}

void MakeFolder(const std::string& path)
{
    Check("mkdir", path.c_str(), Access::Changes);
    // Only the user may look inside what the program makes: the cards are
    // private notes.
    Retrying([&] { return Calls().mkdir(path.c_str(), 0700); });
}

void Rename(const std::string& from, const std::string& to)
{
    // The seam refuses a rename by the place it lands on.
    Check("rename", to.c_str(), Access::Changes);
    Retrying([&] { return Calls().rename(from.c_str(), to.c_str()); });
}

void Link(const std::string& from, const std::string& to)
{
    Check("link", to.c_str(), Access::Changes);
    Retrying([&] { return Calls().link(from.c_str(), to.c_str()); });
}

void RemoveIfPresent(const std::string& path)
{
    Check("unlink", path.c_str(), Access::Changes);
    // A file already gone is as good as removed, so ENOENT passes; other failures throw.
    if (Calls().unlink(path.c_str()) == -1 && errno != ENOENT)
        Fail(errno);
}

void RemoveQuietly(const std::string& path) noexcept
{
    Calls().unlink(path.c_str());
}

std::string Resolve(const std::string& path)
{
    Check("realpath", path.c_str(), Access::Reads);
    std::string resolved;
    if (Calls().realpath(path.c_str(), resolved) == -1)
        Fail(errno);
    return resolved;
}

std::string ResolveUnlessPlain(const std::string& path)
{
    struct stat status = {};
    // Only the last part of the path is looked at: a plain file keeps the path as given, even when
    // a folder above it is a link. Links go to Resolve, and so does a missing file, for which
    // Resolve throws FileNotFound.
    if (LinkStat(path, status) && S_ISREG(status.st_mode))
        return path;
    return Resolve(path);
}

bool TryLockExclusive(int fd)
{
    Check("flock");
    for (;;) {
        // LOCK_NB makes flock return at once instead of waiting for the holder. EWOULDBLOCK then
        // means another open file has the lock, which is an answer for the caller, so this loop
        // stands in for Retrying, which would throw.
        if (Calls().flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            Fail(errno);
    }
}

} // namespace posix
