#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Files a merge takes in whole. Each throws InOutError.

// Closes a descriptor on every path out.
class OpenFile final
{
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }
    void close();

private:
    int fd_;
};

// Every byte of the plain file at path, or none when it is longer than
// limit bytes (it is not read then). A FIFO or a device is refused as
// PosixCalls' OpenPlainFile refuses it.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit);
// The same for the file open at fd, which held length bytes when opened.
std::optional<std::string> ReadOpenFile(int fd, std::size_t length, std::size_t limit);

// How WriteToFile writes.
enum class FileWrite { Replace, ReplaceSynced, AppendSynced };

// Writes bytes into the file at path: after what it holds, where a crash
// may leave a part of them, or as a new file private to the user that is
// renamed over it, so a crash leaves the old bytes or the new ones. Nothing is put on disk but, for
// ReplaceSynced, the new file's bytes before its rename, its folder the caller's to sync, and for
// AppendSynced the bytes added, which need no folder sync.
void WriteToFile(const std::string& path, std::string_view bytes, FileWrite how);
// The same with the bytes in runs, written one after another uncopied.
void WriteToFile(const std::string& path, std::initializer_list<std::string_view> runs,
                 FileWrite how);
