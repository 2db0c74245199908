/*
 * Carries out POSIX-style file calls through the Win32 API and reports failures as InOutError
 * exceptions. Typically a call runs Check, where an installed hook may inject an errno, then turns
 * its path into wide text with WidePath or its descriptor into a handle with HandleOf, and CodeFor
 * translates what GetLastError gives. Open records the append flag, folder flag and path of a
 * descriptor in openFiles; WriteAll, Sync, OpenAt and LinkStatAt look them up, and Close and
 * CloseQuietly drop them. Descriptors must therefore be opened and closed through these calls, not
 * by the C library directly.
 */
#include "platform/io/PosixCalls.h"

#include "platform/io/Folders.h"
#include "platform/io/InOutError.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <sddl.h>

#include <climits>
#include <map>
#include <mutex>

// The calls of PosixCalls.h on Windows. A descriptor is the C library's,
// over a handle from CreateFileW; paths are text in the ANSI code page.
namespace posix
{
namespace
{

// Null means no hook, and Check lets the call through. No lock covers it, so it is to be set
// before other threads make calls.
CallHook callHook = nullptr;

// What a descriptor was opened for, which its handle cannot tell.
struct OpenFile {
    // Makes WriteAll move to the end before each write, since the handle is not opened in an
    // append mode.
    bool appends = false;
    bool folder = false;
    // The path as the caller gave it; OpenAt and LinkStatAt join names to it, so a relative one
    // depends on the working directory.
    std::string path;
};
// Guards openFiles alone; the system calls on a descriptor run outside it.
std::mutex openFilesGuard;
std::map<int, OpenFile> openFiles;

[[noreturn]] void Fail(int err)
{
    throw InOutError(InOutError::codeForErrno(err));
}

// A nonzero answer from the hook is an errno, thrown by way of Fail; zero lets the call go on.
// Callers run this before the system call, so an injected failure leaves the file as it was.
void Check(const char* name, const char* path = nullptr, Access access = Access::Reads)
{
    if (const int injected = callHook ? callHook(name, path, access) : 0)
        Fail(injected);
}

// The system's own codes pass on where the messages name them: a sharing
// violation is 32, a full disk 112.
int CodeFor(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return InOutError::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return InOutError::InvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
        return InOutError::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return InOutError::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return InOutError::HeldByOtherCopy;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return InOutError::DiskFull;
    // Taken from the errno table, so a name already in use gives the same code whether the system
    // or the hook reports it.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return InOutError::codeForErrno(EEXIST);
    default:
        // Unlisted codes keep their Windows number, so callers may see values that InOutError does
        // not name.
        return static_cast<int>(error);
    }
}

// Has to follow the failed call directly: another system call in between, even CloseHandle, may
// replace the last error. Callers that clean up first save the code and throw it themselves.
[[noreturn]] void FailWithLastError()
{
    throw InOutError(CodeFor(::GetLastError()));
}

void CheckCall(BOOL done)
{
    if (!done)
        FailWithLastError();
}

// A path in the wide characters Windows takes. A name longer than any
// folder can hold is refused as Linux refuses it, whatever the system would
// say about such a name.
std::wstring WidePath(const std::string& text)
{
    std::size_t nameStart = 0;
    // The loop runs one step past the last character so that the final name is measured too: in
    // "a/bc" the slash at 1 ends a name of 1 and the end at 4 one of 4 - 2 = 2. Names of 255 bytes
    // pass, 256 throw; the count is in code page bytes, not wide characters.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == '/' || text[at] == '\\') {
            if (at - nameStart > NAME_MAX)
                throw InOutError(InOutError::InvalidFilename);
            nameStart = at + 1;
        }
    }
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return {};
    // The call without a buffer only measures. As the length is passed explicitly, no terminator
    // is counted; the string brings its own.
    const int size =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                          nullptr, nullptr);
    return text;
}

// The descriptor keeps ownership of the handle, so callers must not close it.
HANDLE HandleOf(int fd)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE)
        throw InOutError(InOutError::NotOpen);
    return handle;
}

// Hands out a copy, so the caller holds no lock while using it. A descriptor that is not in the
// map counts as neither appending nor a folder, which makes OpenAt and LinkStatAt refuse it.
OpenFile FileOf(int fd)
{
    const std::lock_guard<std::mutex> guard(openFilesGuard);
    const auto found = openFiles.find(fd);
    return found != openFiles.end() ? found->second : OpenFile{};
}

DWORD Disposition(int flags)
{
    // The narrowest combination is tested first: O_CREAT, O_EXCL and O_TRUNC together must give
    // CREATE_NEW, not CREATE_ALWAYS, or an existing file would be emptied instead of refused.
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
        return CREATE_NEW;
    if ((flags & (O_CREAT | O_TRUNC)) == (O_CREAT | O_TRUNC))
        return CREATE_ALWAYS;
    if (flags & O_CREAT)
        return OPEN_ALWAYS;
    // Without O_CREAT both choices fail when the file is missing.
    return (flags & O_TRUNC) ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

bool Changes(int flags)
{
    // O_RDONLY is zero and cannot be tested for. O_CREAT counts even on an open for reading,
    // because it may make a file.
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// Any file we open shares it for reading only, so nobody else can change it
// while we hold it; our own reading beside our own writing is let through.
// Folders are shared whole: they are only opened to find files in them.
HANDLE OpenHandle(const std::string& path, int flags)
{
    const bool folder = (flags & O_DIRECTORY) != 0;
    const bool writes = (flags & (O_WRONLY | O_RDWR)) != 0;
    // A folder keeps zero access, which is enough to query it; FolderNames lists by path and needs
    // no handle.
    DWORD access = 0;
    if (!folder)
        access = (flags & O_WRONLY) ? GENERIC_WRITE : GENERIC_READ | (writes ? GENERIC_WRITE : 0);
    // Windows checks sharing both ways, so a reader has to allow writing to be let in beside our
    // writer, while a second writer gets a sharing violation, reported as HeldByOtherCopy. Files
    // never share deletion, so an open one cannot be removed or replaced by Rename.
    DWORD share = FILE_SHARE_READ;
    if (folder)
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    else if (!writes)
        share |= FILE_SHARE_WRITE;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (writes)
        attributes |= FILE_FLAG_WRITE_THROUGH;
    // CreateFileW opens folders only with this flag.
    if (folder)
        attributes |= FILE_FLAG_BACKUP_SEMANTICS;
    // Opens a link itself rather than its target, which lets Open recognise and refuse it.
    if (flags & O_NOFOLLOW)
        attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
    // Handles are inheritable unless O_CLOEXEC is given, as descriptors are on POSIX.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, (flags & O_CLOEXEC) ? FALSE : TRUE};
    const HANDLE handle =
        ::CreateFileW(WidePath(path).c_str(), access, share, &inherit,
                      folder ? OPEN_EXISTING : Disposition(flags), attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        FailWithLastError();
    return handle;
}

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information = {};
    CheckCall(::GetFileInformationByHandle(handle, &information));
    return information;
}

long long Combined(DWORD high, DWORD low)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return static_cast<long long>((static_cast<unsigned long long>(high) << 32) | low);
}

void Describe(const BY_HANDLE_FILE_INFORMATION& information, struct stat& status)
{
    status = {};
    const bool folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool readOnly = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The mode is made up from two attributes: folders get 0700 and files 0600, and read-only
    // takes the write bits away, leaving 0500 or 0400.
    status.st_mode = static_cast<unsigned short>(folder ? S_IFDIR | 0700 : S_IFREG | 0600);
    if (readOnly)
        status.st_mode &= static_cast<unsigned short>(~0222);
    status.st_size = Combined(information.nFileSizeHigh, information.nFileSizeLow);
    status.st_ino = static_cast<_ino_t>(information.nFileIndexLow);
    status.st_nlink = static_cast<short>(information.nNumberOfLinks);
    // From 100 ns ticks since 1601 to seconds since 1970.
    const long long ticks = Combined(information.ftLastWriteTime.dwHighDateTime,
                                     information.ftLastWriteTime.dwLowDateTime);
    // The division drops fractions of a second: 116444736010000000 ticks are 11644473601 seconds,
    // which gives 1.
    status.st_mtime = ticks / 10000000LL - 11644473600LL;
}

// The status of what path names, links followed unless told not to; false
// when there is nothing of that name.
bool StatBy(const std::string& path, DWORD extraFlags, struct stat& status)
{
    // Asking for attributes alone and sharing everything lets this succeed on a file that a writer
    // holds open; the backup flag admits folders.
    const HANDLE handle =
        ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | extraFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A missing folder on the way counts as absence too. The caller's status is left untouched
        // then.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return false;
        throw InOutError(CodeFor(error));
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    const BOOL done = ::GetFileInformationByHandle(handle, &information);
    // Saved before CloseHandle can replace it; it means something only when the query failed.
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!done)
        throw InOutError(CodeFor(error));
    Describe(information, status);
    return true;
}

LARGE_INTEGER Offset(long long value)
{
    LARGE_INTEGER offset;
    offset.QuadPart = value;
    return offset;
}

long long Position(HANDLE handle)
{
    LARGE_INTEGER now = {};
    // A move by zero from the current place changes nothing and reports where the file stands.
    CheckCall(::SetFilePointerEx(handle, Offset(0), &now, FILE_CURRENT));
    return now.QuadPart;
}

void MoveTo(HANDLE handle, long long offset, DWORD from = FILE_BEGIN)
{
    CheckCall(::SetFilePointerEx(handle, Offset(offset), nullptr, from));
}

// Folders are made so that only their owner may enter them, and what is
// made inside inherits that.
void MakePrivateFolder(const std::string& path)
{
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // P shuts out entries inherited from the parent folder, and OICI passes these two on to files
    // and folders made inside. Besides the owner (OW), the system account (SY) has full access.
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)", SDDL_REVISION_1, &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    const BOOL made = ::CreateDirectoryW(WidePath(path).c_str(), &attributes);
    // Kept from the creation, because LocalFree may set a code of its own.
    const DWORD error = ::GetLastError();
    ::LocalFree(descriptor);
    if (!made)
        throw InOutError(CodeFor(error));
}

} // namespace

void SetCallHook(CallHook hook)
{
    callHook = hook;
}

// The mode is ignored: access to a new file comes from the folder it is made in.
int Open(const std::string& path, int flags, mode_t)
{
    Check("open", path.c_str(), Changes(flags) ? Access::Changes : Access::Reads);
    const HANDLE handle = OpenHandle(path, flags);
    // The test runs on the handle just opened, not on the path again, so it judges the very object
    // that would be used.
    if ((flags & O_NOFOLLOW) &&
        (InformationOf(handle).dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::CloseHandle(handle);
        throw InOutError(InOutError::AccessDenied);
    }
    // From here on the descriptor owns the handle and closing it closes both. Only when this fails
    // must the handle be closed separately.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), O_BINARY);
    if (fd == -1) {
        ::CloseHandle(handle);
        throw InOutError(InOutError::TooManyOpenFiles);
    }
    const std::lock_guard<std::mutex> guard(openFilesGuard);
    // Assignment, not insertion, because the C library reuses descriptor numbers and an old entry
    // must not survive.
    openFiles[fd] = {(flags & O_APPEND) != 0, (flags & O_DIRECTORY) != 0, path};
    return fd;
}

int OpenAt(int folder, const std::string& name, int flags, mode_t mode)
{
    // The name is looked up under the folder's recorded path, not through its handle. Open then
    // runs the hook with the joined path.
    const OpenFile opened = FileOf(folder);
    if (!opened.folder)
        throw InOutError(InOutError::InvalidFilename);
    return Open(JoinPath(opened.path, name), flags, mode);
}

int OpenPlainFile(const std::string& path, int flags, mode_t mode, struct stat* status)
{
    const int fd = Open(path, flags, mode);
    // CREATE_NEW has just made this file, so it needs no test of its kind. The caller's status is
    // not filled in on this way out.
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
        return fd;
    try {
        Check("fstat");
        const HANDLE handle = HandleOf(fd);
        const BY_HANDLE_FILE_INFORMATION information = InformationOf(handle);
        // Pipes and devices such as the console also open by name; their handles are not of the
        // disk type.
        if (::GetFileType(handle) != FILE_TYPE_DISK ||
            (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            throw InOutError(InOutError::AccessDenied);
        if (status != nullptr)
            Describe(information, *status);
    } catch (...) {
        // Whatever failed, an injected error included, the caller never receives the descriptor,
        // so it is closed here.
        CloseQuietly(fd);
        throw;
    }
    return fd;
}

std::vector<std::string> FolderNames(const std::string& path)
{
    Check("opendir", path.c_str(), Access::Reads);
    WIN32_FIND_DATAW found = {};
    const HANDLE search = ::FindFirstFileW(WidePath(JoinPath(path, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        throw InOutError(CodeFor(::GetLastError()));
    std::vector<std::string> names;
    DWORD error = 0;
    // The search itself delivers the first entry, so each round stores what is in found before
    // asking for the next.
    while (error == 0) {
        const std::string name = Narrow(found.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
        if (!::FindNextFileW(search, &found))
            error = ::GetLastError();
    }
    ::FindClose(search);
    // Running out of files is the normal end. Another code throws, so a listing cut short is not
    // taken for a whole one.
    if (error != ERROR_NO_MORE_FILES)
        throw InOutError(CodeFor(error));
    return names;
}

int OpenFolder(const std::string& path)
{
    return Open(path, O_RDONLY | O_DIRECTORY);
}

void Close(int fd)
{
    // An injected failure throws before anything is released, so the descriptor is still open and
    // recorded.
    Check("close");
    {
        const std::lock_guard<std::mutex> guard(openFilesGuard);
        // Erased before the descriptor closes: once closed, its number may go to an Open on
        // another thread, whose new entry would be lost.
        openFiles.erase(fd);
    }
    if (::_close(fd) == -1)
        throw InOutError(InOutError::NotOpen);
}

// Skips the hook and ignores failure, so it can clean up while another error is on its way to the
// caller.
void CloseQuietly(int fd) noexcept
{
    {
        const std::lock_guard<std::mutex> guard(openFilesGuard);
        openFiles.erase(fd);
    }
    ::_close(fd);
}

std::size_t Read(int fd, char* buffer, std::size_t size)
{
    Check("read");
    DWORD got = 0;
    // Reaching the end is no error: the result is then zero. Fewer bytes than asked for may also
    // come back.
    if (!::ReadFile(HandleOf(fd), buffer, static_cast<DWORD>(size), &got, nullptr) &&
        ::GetLastError() != ERROR_HANDLE_EOF)
        FailWithLastError();
    return got;
}

std::size_t ReadAt(int fd, char* buffer, std::size_t size, off_t offset)
{
    Check("pread");
    const HANDLE handle = HandleOf(fd);
    // A read at an offset moves the file's position on Windows; the position
    // is put back, as a positioned read leaves it.
    const long long before = Position(handle);
    // On a handle opened for ordinary waiting I/O this only supplies the offset; ReadFile still
    // returns when the read is done.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    // Widened first so that the shift by 32 is valid even where off_t has 32 bits.
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    DWORD got = 0;
    const BOOL done = ::ReadFile(handle, buffer, static_cast<DWORD>(size), &got, &at);
    const DWORD error = ::GetLastError();
    // Put back before the outcome is looked at, so a failed read leaves the position alone as
    // well. The error was saved above because this move may replace it.
    MoveTo(handle, before);
    if (!done && error != ERROR_HANDLE_EOF)
        throw InOutError(CodeFor(error));
    return got;
}

void WriteAll(int fd, const char* data, std::size_t size)
{
    const HANDLE handle = HandleOf(fd);
    const bool appends = FileOf(fd).appends;
    // Nothing to write means no system call and no hook call. The hook runs once a round, so a
    // failure may leave earlier rounds written.
    while (size > 0) {
        Check("write");
        // Stands in for O_APPEND. The end cannot be moved by another writer in between, since
        // OpenHandle does not share writing while it holds a file for writing.
        if (appends)
            MoveTo(handle, 0, FILE_END);
        DWORD written = 0;
        CheckCall(::WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr));
        // A write may take only part: if 4 of 10 bytes go out, the next round starts 4 further on
        // with 6 left.
        data += written;
        size -= written;
    }
}

off_t SeekToEnd(int fd)
{
    Check("lseek");
    LARGE_INTEGER end = {};
    // The new position counted from the start is the file's length; the descriptor stays at the
    // end.
    CheckCall(::SetFilePointerEx(HandleOf(fd), Offset(0), &end, FILE_END));
    return end.QuadPart;
}

void SeekTo(int fd, off_t offset)
{
    Check("lseek");
    MoveTo(HandleOf(fd), offset);
}

void Truncate(int fd, off_t length)
{
    Check("ftruncate");
    const HANDLE handle = HandleOf(fd);
    const long long before = Position(handle);
    // SetEndOfFile cuts or extends at the current position, so the position is moved there and
    // then restored. Cutting 100 bytes to 50 from position 80 leaves the position at 80, past the
    // end, as ftruncate does.
    MoveTo(handle, length);
    const BOOL done = ::SetEndOfFile(handle);
    const DWORD error = ::GetLastError();
    MoveTo(handle, before);
    if (!done)
        throw InOutError(CodeFor(error));
}

void TruncatePath(const std::string& path, off_t length)
{
    Check("truncate", path.c_str(), Access::Changes);
    // Without O_CREAT a missing file is an error and is not made. The handle gets no descriptor,
    // so openFiles is not involved.
    const HANDLE handle = OpenHandle(path, O_WRONLY | O_CLOEXEC);
    // The end is set only if the move succeeded; otherwise the file would be cut at its start.
    const BOOL done =
        ::SetFilePointerEx(handle, Offset(length), nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!done)
        throw InOutError(CodeFor(error));
}

void Sync(int fd)
{
    Check("fsync");
    // A folder's entries are on disk once MoveFileExW with write-through
    // returns; its handle cannot be flushed.
    if (FileOf(fd).folder)
        return;
    CheckCall(::FlushFileBuffers(HandleOf(fd)));
}

// Windows has no call that starts a flush without waiting for it: Sync's
// FlushFileBuffers does it all.
void StartWriteback(int, off_t, off_t) noexcept {}

void SetPermissions(int fd, mode_t mode)
{
    Check("fchmod");
    // The owner's access comes from the folder; all a file's bits can say on
    // Windows is whether it may be written.
    const HANDLE handle = HandleOf(fd);
    FILE_BASIC_INFO basic = {};
    // Read first because the later call writes the whole structure, and the other attributes must
    // survive.
    CheckCall(::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic));
    // Only the owner's write bit counts: 0600 clears read-only, 0400 sets it.
    if (mode & 0200)
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    else
        basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    // Windows takes zero attributes as "leave unchanged", so removing read-only from a file with
    // no other attribute would have no effect.
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Needs a descriptor opened for writing; read access does not include changing attributes.
    CheckCall(::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic));
}

bool Stat(const std::string& path, struct stat& status)
{
    Check("stat", path.c_str(), Access::Reads);
    return StatBy(path, 0, status);
}

bool LinkStat(const std::string& path, struct stat& status)
{
    Check("lstat", path.c_str(), Access::Reads);
    return StatBy(path, FILE_FLAG_OPEN_REPARSE_POINT, status);
}

bool LinkStatAt(int folder, const std::string& name, struct stat& status)
{
    const OpenFile opened = FileOf(folder);
    if (!opened.folder)
        throw InOutError(InOutError::InvalidFilename);
    // The hook sees the bare name here, not the joined path.
    Check("fstatat", name.c_str(), Access::Reads);
    return StatBy(JoinPath(opened.path, name), FILE_FLAG_OPEN_REPARSE_POINT, status);
}

void StatOpen(int fd, struct stat& status)
{
    Check("fstat");
    Describe(InformationOf(HandleOf(fd)), status);
}

// A file's status on Windows names no owner: every file counts as the
// user's own, and the access lists of the folders keep others' out.
uid_t OwnUser()
{
    // Describe leaves st_uid at zero, so comparing it with this holds for each status filled in
    // here; the two must change together.
    return 0;
}

void MakeFolder(const std::string& path)
{
    Check("mkdir", path.c_str(), Access::Changes);
    MakePrivateFolder(path);
}

void Rename(const std::string& from, const std::string& to)
{
    // The hook is told the target, the name whose content changes.
    Check("rename", to.c_str(), Access::Changes);
    // An existing target file is replaced. Copying is not allowed for, so a move to another volume
    // fails.
    CheckCall(::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

void Link(const std::string& from, const std::string& to)
{
    Check("link", to.c_str(), Access::Changes);
    // Windows takes the new name first, the reverse of link. An existing target is an error, not
    // replaced.
    CheckCall(::CreateHardLinkW(WidePath(to).c_str(), WidePath(from).c_str(), nullptr));
}

void RemoveIfPresent(const std::string& path)
{
    Check("unlink", path.c_str(), Access::Changes);
    if (!::DeleteFileW(WidePath(path).c_str())) {
        const DWORD error = ::GetLastError();
        // Absence is the result wanted, so it passes; a file held open or protected still throws.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            throw InOutError(CodeFor(error));
    }
}

void RemoveQuietly(const std::string& path) noexcept
{
    try {
        ::DeleteFileW(WidePath(path).c_str());
    } catch (const InOutError&) {
        // A name no file can have leaves nothing to remove.
    }
}

std::string Resolve(const std::string& path)
{
    Check("realpath", path.c_str(), Access::Reads);
    const HANDLE handle =
        ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        FailWithLastError();
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, full.data(), MAX_PATH, VOLUME_NAME_DOS);
    // When the buffer is too small the result is the size needed, terminator included; on success
    // it is the length without it. Hence the second call and the final resize.
    if (length >= MAX_PATH) {
        full.resize(length);
        length = ::GetFinalPathNameByHandleW(handle, full.data(), length, VOLUME_NAME_DOS);
    }
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (length == 0)
        throw InOutError(CodeFor(error));
    full.resize(length);
    // The rest of the file layer takes folders apart at forward slashes.
    constexpr std::wstring_view LongPrefix = L"\\\\?\\";
    // Windows puts this prefix before the full path: \\?\C:\data\x ends up as C:/data/x.
    if (full.compare(0, LongPrefix.size(), LongPrefix) == 0)
        full.erase(0, LongPrefix.size());
    for (wchar_t& c : full)
        if (c == L'\\')
            c = L'/';
    return Narrow(full);
}

// The status here tells no link from the file it leads to.
std::string ResolveUnlessPlain(const std::string& path)
{
    return Resolve(path);
}

bool TryLockExclusive(int fd)
{
    Check("flock");
    // Windows locks are mandatory: the byte locked lies far past any data, so
    // the holder's own reads and writes never meet it.
    OVERLAPPED past = {};
    // The halves form 0x7FFFFFFFFFFFFFFE, and one byte is locked there. Each copy of the program
    // must use the same offset, or their locks would not collide.
    past.Offset = 0xFFFFFFFEu;
    past.OffsetHigh = 0x7FFFFFFFu;
    if (::LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &past))
        return true;
    // Only a lock held elsewhere gives false; other failures throw, so callers can tell the two
    // apart.
    if (::GetLastError() == ERROR_LOCK_VIOLATION || ::GetLastError() == ERROR_IO_PENDING)
        return false;
    FailWithLastError();
}

} // namespace posix
