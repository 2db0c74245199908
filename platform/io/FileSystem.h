#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace posix
{

// The system calls under the calls of PosixCalls.h, each with the system's
// own contract: -1 and errno on failure. The system's own serves them unless
// a test puts another in its place, such as a file tree held in memory.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual int openat(int folder, const char* name, int flags, mode_t mode) = 0;
    virtual int close(int fd) = 0;
    virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
    virtual ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) = 0;
    virtual ssize_t write(int fd, const void* data, std::size_t size) = 0;
    virtual off_t lseek(int fd, off_t offset, int whence) = 0;
    virtual int ftruncate(int fd, off_t length) = 0;
    virtual int truncate(const char* path, off_t length) = 0;
    virtual int fsync(int fd) = 0;
    // Starts putting that range of the file on disk without waiting for it.
    // Only a hint, so a file system without such a call does nothing.
    virtual int startWriteback(int, off_t, off_t) { return 0; }
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fstat(int fd, struct stat* status) = 0;
    virtual int stat(const char* path, struct stat* status) = 0;
    virtual int lstat(const char* path, struct stat* status) = 0;
    virtual int fstatat(int folder, const char* name, struct stat* status, int flags) = 0;
    virtual int mkdir(const char* path, mode_t mode) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int link(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;
    // The absolute path with every link followed, into resolved.
    virtual int realpath(const char* path, std::string& resolved) = 0;
    virtual int flock(int fd, int operation) = 0;
    // The names in the folder at path, "." and ".." left out, into names.
    virtual int listFolder(const char* path, std::vector<std::string>& names) = 0;
};

// The file system every call goes to from now on; null for the system's own.
void SetFileSystem(FileSystem* fileSystem);
FileSystem& CurrentFileSystem();

} // namespace posix
