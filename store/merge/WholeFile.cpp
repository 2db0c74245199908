/*
 * Reads a file into one string, or writes runs of bytes to one, through descriptors an OpenFile
 * owns. Reading starts from the size seen at opening but goes by what each read returns. Finished
 * work ends in close(), which can report a failure; the destructor closes quietly on the other
 * ways out.
 */
#include "store/merge/WholeFile.h"

#include "platform/io/FileReplacement.h"
#include "platform/io/PosixCalls.h"

#include <fcntl.h>

namespace
{

// Large enough that a card file of a million cards takes few calls.
constexpr std::size_t CopyBlock = 1024 * 1024;

} // namespace

OpenFile::~OpenFile()
{
    if (fd_ >= 0)
        posix::CloseQuietly(fd_);
}

void OpenFile::close()
{
    const int fd = fd_;
    // Cleared first, so the destructor doesn't close the same number again if Close throws.
    fd_ = -1;
    posix::Close(fd);
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit)
{
    struct stat status = {};
    OpenFile file(posix::OpenPlainFile(path, O_RDONLY | O_CLOEXEC, 0, &status));
    std::optional<std::string> bytes =
        ReadOpenFile(file.fd(), static_cast<std::size_t>(status.st_size), limit);
    if (bytes)
        file.close();
    return bytes;
}

std::optional<std::string> ReadOpenFile(int fd, std::size_t length, std::size_t limit)
{
    if (length > limit)
        return std::nullopt;
    // A byte more than the file holds, so its end is met without growing;
    // it may grow while it is read, and is read on to its end, within limit.
    std::string bytes(length + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        // With length 10 the buffer has 11 bytes: 10 are read, the next read gives 0 and the loop
        // ends. If the 11th fills too, room is added, since a read into no room gives 0 and would
        // pass for the end.
        if (have == bytes.size())
            bytes.resize(have + CopyBlock);
        const std::size_t got = posix::Read(fd, bytes.data() + have, bytes.size() - have);
        if (got == 0)
            break;
        have += got;
        if (have > limit)
            return std::nullopt;
    }
    bytes.resize(have);
    return bytes;
}

void WriteToFile(const std::string& path, std::string_view bytes, FileWrite how)
{
    WriteToFile(path, {bytes}, how);
}

void WriteToFile(const std::string& path, std::initializer_list<std::string_view> runs,
                 FileWrite how)
{
    const auto writeAll = [&](int fd) {
        for (const std::string_view run : runs)
            posix::WriteAll(fd, run.data(), run.size());
    };
    if (how == FileWrite::AppendSynced) {
        OpenFile file(posix::Open(path, O_WRONLY | O_CLOEXEC));
        posix::SeekToEnd(file.fd());
        writeAll(file.fd());
        posix::Sync(file.fd());
        file.close();
        return;
    }
    const std::string newName = NewFileFor(path);
    // O_EXCL below fails on a name that exists, such as one left by a cut.
    posix::RemoveIfPresent(newName);
    OpenFile file(posix::Open(newName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    MadeFile made(newName);
    writeAll(file.fd());
    if (how == FileWrite::ReplaceSynced)
        posix::Sync(file.fd());
    // Closed before the rename, so a failure here leaves the old file at path.
    file.close();
    posix::Rename(newName, path);
    made.keep();
}
