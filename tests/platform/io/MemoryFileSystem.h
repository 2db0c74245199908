#pragma once

#include "platform/io/FileSystem.h"
#include "tests/platform/io/FileTree.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A file system in memory that serves the calls under PosixCalls.h while it
// lives, behind the call hook, so a fault seam still works on top of it. It
// keeps the name of every call and every change made, with the call that
// made it, so the states a power cut may leave can be built from them.
// Permission bits are kept but never refuse anything, as for root; every
// file belongs to the user the program runs as.
class MemoryFileSystem final : public posix::FileSystem
{
public:
    // Serves every call from now on.
    MemoryFileSystem();
    // The system's own serves them again.
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // Starts afresh on tree: no file open, nothing recorded; the mounts
    // stay.
    void reset(const FileTree& tree);
    const FileTree& tree() const { return tree_; }
    FileTree& tree() { return tree_; }

    // Whether calls and changes are kept; on from the start. Off, a long
    // run keeps no copy of what it wrote.
    void setRecording(bool recording) { recording_ = recording; }
    // Makes the folder at path, and everything that comes to lie under it,
    // another file system: a rename or a link between it and the rest
    // fails with EXDEV, as between two disks.
    void mountAt(const std::string& path) { mounts_.push_back(path); }

    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<FileOp>& changes() const { return changes_; }
    // Forgets what was recorded so far.
    void clearRecord();
    // The tree as it was once the first calls calls were made.
    FileTree treeAfterCalls(const FileTree& start, std::size_t calls) const;

    int open(const char* path, int flags, mode_t mode) override;
    int openat(int folder, const char* name, int flags, mode_t mode) override;
    int close(int fd) override;
    ssize_t read(int fd, void* buffer, std::size_t size) override;
    ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) override;
    ssize_t write(int fd, const void* data, std::size_t size) override;
    off_t lseek(int fd, off_t offset, int whence) override;
    int ftruncate(int fd, off_t length) override;
    int truncate(const char* path, off_t length) override;
    int fsync(int fd) override;
    int fchmod(int fd, mode_t mode) override;
    int fstat(int fd, struct stat* status) override;
    int stat(const char* path, struct stat* status) override;
    // No call makes a link, so this is stat under its own name.
    int lstat(const char* path, struct stat* status) override;
    int fstatat(int folder, const char* name, struct stat* status, int flags) override;
    int mkdir(const char* path, mode_t mode) override;
    int rename(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int realpath(const char* path, std::string& resolved) override;
    int flock(int fd, int operation) override;
    int listFolder(const char* path, std::vector<std::string>& names) override;

private:
    struct OpenFile {
        std::size_t node = 0;
        off_t offset = 0;
        bool reads = false;
        bool writes = false;
    };

    void called(const char* name);
    void change(FileOp op);
    int openIn(std::size_t from, const char* path, int flags, mode_t mode);
    // The node a descriptor's folder starts a path from, or an errno.
    int startOf(int folder, std::size_t& from);
    // The open file at fd, or null with errno EBADF.
    OpenFile* openFile(int fd);
    ssize_t readAt(const OpenFile& file, void* buffer, std::size_t size, off_t offset);
    void truncateNode(std::size_t node, off_t length);
    void fillStatus(std::size_t node, struct stat* status) const;
    int statNode(const char* path, struct stat* status);
    // The file system path lies on: the longest mount it is under, by its
    // parts; empty for the first one.
    std::string mountOf(const std::string& path) const;

    FileTree tree_;
    std::map<int, OpenFile> open_;
    int nextFd_ = 1000;
    // The descriptor whose open file holds each locked node.
    std::map<std::size_t, int> locks_;
    std::vector<std::string> mounts_;
    bool recording_ = true;
    std::vector<std::string> calls_;
    std::vector<FileOp> changes_;
};
