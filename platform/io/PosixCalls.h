#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

// The POSIX calls the card file needs. Each one is shown to the call hook
// first, then made on the current file system (FileSystem.h), is repeated
// when a signal interrupts it, and throws InOutError with the code for its
// errno when it fails.
namespace posix
{

// Whether a call is about to change what its path names, or only read it.
enum class Access { Reads, Changes };
// Sees every call before it is made, to return 0 and let it go ahead or an
// errno it must fail with; path is null for calls on an open descriptor.
// Only tests install one, to see what the card file holds after a failure.
using CallHook = int (*)(const char* name, const char* path, Access access);
void SetCallHook(CallHook hook);

int Open(const std::string& path, int flags, mode_t mode = 0);
// Opens name inside the folder open at folder, as Open does.
int OpenAt(int folder, const std::string& name, int flags, mode_t mode = 0);
// Opens path as Open does, but only a plain file: a FIFO would block, a
// device might never end, so anything else is refused with code 5. When
// status is given and the file existed, it receives the file's status.
int OpenPlainFile(const std::string& path, int flags, mode_t mode = 0,
                  struct stat* status = nullptr);
// The names in the folder at path, "." and ".." left out, in no order.
std::vector<std::string> FolderNames(const std::string& path);
// Opens the folder at path, for opening and looking at the names inside it.
int OpenFolder(const std::string& path);
// Closes fd; an error is still thrown, though the descriptor is gone.
void Close(int fd);
// Closes fd, ignoring any error: for descriptors abandoned on a failure path.
void CloseQuietly(int fd) noexcept;

// Reads up to size bytes; 0 at the end of the file.
std::size_t Read(int fd, char* buffer, std::size_t size);
std::size_t ReadAt(int fd, char* buffer, std::size_t size, off_t offset);
void WriteAll(int fd, const char* data, std::size_t size);
off_t SeekToEnd(int fd);
void SeekTo(int fd, off_t offset);
void Truncate(int fd, off_t length);
void TruncatePath(const std::string& path, off_t length);
void Sync(int fd);
// Starts putting that range of the file on disk, so a later Sync waits for
// less; a hint, whose failure leaves Sync to do it all and is not thrown.
void StartWriteback(int fd, off_t offset, off_t length) noexcept;
void SetPermissions(int fd, mode_t mode);

// False when nothing of that name exists (a dangling link counts as nothing).
bool Stat(const std::string& path, struct stat& status);
// As Stat, but a link is looked at itself: false only when the name is free.
bool LinkStat(const std::string& path, struct stat& status);
// As LinkStat, for name inside the folder open at folder.
bool LinkStatAt(int folder, const std::string& name, struct stat& status);
// The status of the file open at fd.
void StatOpen(int fd, struct stat& status);
// The user this program runs as: the owner of the files it takes for its own.
uid_t OwnUser();
// Makes a folder only its owner may enter.
void MakeFolder(const std::string& path);
void Rename(const std::string& from, const std::string& to);
// Gives the file at from the further name to; fails when to exists.
void Link(const std::string& from, const std::string& to);
// Removes path; nothing to remove is no error.
void RemoveIfPresent(const std::string& path);
// Removes path, ignoring any error: for files abandoned on a failure path.
void RemoveQuietly(const std::string& path) noexcept;
// The absolute path with every symbolic link followed.
std::string Resolve(const std::string& path);
// The same, or path itself where it names a plain file, which any path to
// it names alike: asked with one call instead of one a path component.
std::string ResolveUnlessPlain(const std::string& path);
// Takes an exclusive advisory lock on fd without waiting; false when another
// open file description holds it.
bool TryLockExclusive(int fd);

} // namespace posix
