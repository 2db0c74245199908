/*
 * Hands file calls on to the system functions and keeps the pointer that decides which FileSystem
 * serves. CurrentFileSystem gives out the one in current, which is the system's own until
 * SetFileSystem puts in another. Here realpath and listFolder also copy C results into C++
 * strings, while keeping to the contract of -1 and errno on failure.
 */
#include "platform/io/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace posix
{
namespace
{

class SystemFileSystem final : public FileSystem
{
public:
    int open(const char* path, int flags, mode_t mode) override
    {
        return ::open(path, flags, mode);
    }
    int openat(int folder, const char* name, int flags, mode_t mode) override
    {
        return ::openat(folder, name, flags, mode);
    }
    int close(int fd) override { return ::close(fd); }
    ssize_t read(int fd, void* buffer, std::size_t size) override
    {
        return ::read(fd, buffer, size);
    }
    ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) override
    {
        return ::pread(fd, buffer, size, offset);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override
    {
        return ::write(fd, data, size);
    }
    off_t lseek(int fd, off_t offset, int whence) override { return ::lseek(fd, offset, whence); }
    int ftruncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
    int truncate(const char* path, off_t length) override { return ::truncate(path, length); }
    int fsync(int fd) override { return ::fsync(fd); }
    int startWriteback(int fd, off_t offset, off_t length) override
    {
        // Begins writing out dirty pages without waiting, and puts no file metadata on disk, so an
        // fsync is still needed before the data can be counted on.
        return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
    }
    int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
    int fstat(int fd, struct stat* status) override { return ::fstat(fd, status); }
    int stat(const char* path, struct stat* status) override { return ::stat(path, status); }
    int lstat(const char* path, struct stat* status) override { return ::lstat(path, status); }
    int fstatat(int folder, const char* name, struct stat* status, int flags) override
    {
        return ::fstatat(folder, name, status, flags);
    }
    int mkdir(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
    int rename(const char* from, const char* to) override { return ::rename(from, to); }
    int link(const char* from, const char* to) override { return ::link(from, to); }
    int unlink(const char* path) override { return ::unlink(path); }
    int realpath(const char* path, std::string& resolved) override
    {
        // Given a null buffer, realpath allocates its result with malloc, so std::free must
        // release it, also when the copy below throws.
        const std::unique_ptr<char, decltype(&std::free)> full(::realpath(path, nullptr),
                                                               &std::free);
        if (!full)
            return -1;
        resolved = full.get();
        return 0;
    }
    int flock(int fd, int operation) override { return ::flock(fd, operation); }
    int listFolder(const char* path, std::vector<std::string>& names) override
    {
        DIR* entries = ::opendir(path);
        if (entries == nullptr)
            return -1;
        // Cleared only after the folder opened, so a failed open leaves names as it was, and a
        // repeated call starts from an empty list.
        names.clear();
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // must start at zero.
        errno = 0;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        // Saved because closedir may set errno itself.
        const int err = errno;
        ::closedir(entries);
        errno = err;
        return err == 0 ? 0 : -1;
    }
};

SystemFileSystem systemFileSystem;
FileSystem* current = &systemFileSystem;

} // namespace

void SetFileSystem(FileSystem* fileSystem)
{
    // The pointer is kept, not owned, so the object must outlive its time as current.
    current = fileSystem != nullptr ? fileSystem : &systemFileSystem;
}

FileSystem& CurrentFileSystem()
{
    return *current;
}

} // namespace posix
