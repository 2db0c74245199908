#pragma once

#include <stdexcept>
#include <string>

// The error every file operation of the card file raises. Its code is the one
// the user sees in the message; the table below is the whole mapping.
//
//   code  message                     raised for
//   2     "File not found"            ENOENT
//   3     "Invalid filename"          ENOTDIR, ENAMETOOLONG
//   4     "Too many open files"       EMFILE, ENFILE
//   5     "File access denied"        EACCES, EPERM, EROFS, EISDIR
//   32    "I/O error 32"              card file held by another running copy
//   100   "Read beyond end of file"   (kept for the message table)
//   101   "Disk full"                 (kept for the message table)
//   103   "I/O error 103"             an operation on a file that is not open
//   104   "I/O error 104"             reading from a file open for writing
//   105   "I/O error 105"             writing to a file open for reading
//   106   "Invalid numeric input"     (kept for the message table)
//   112   "I/O error 112"             ENOSPC, EDQUOT
//   1084  "I/O error 1084"            card text holding a CR or a Ctrl-Z
//   1000 + errno  "I/O error <code>"  any other errno
//
// 1084 is fixed: it was 1000 + EILSEQ on Linux, and stays that number on a
// system that numbers its errors otherwise.
class InOutError final : public std::runtime_error
{
public:
    static constexpr int FileNotFound = 2;
    static constexpr int InvalidFilename = 3;
    static constexpr int TooManyOpenFiles = 4;
    static constexpr int AccessDenied = 5;
    static constexpr int HeldByOtherCopy = 32;
    static constexpr int ReadBeyondEnd = 100;
    static constexpr int OutOfDiskSpace = 101;
    static constexpr int NotOpen = 103;
    static constexpr int NotOpenForInput = 104;
    static constexpr int NotOpenForOutput = 105;
    static constexpr int InvalidNumericInput = 106;
    static constexpr int DiskFull = 112;
    static constexpr int RefusedText = 1084;
    static constexpr int OtherErrnoBase = 1000;

    explicit InOutError(int code);

    int code() const noexcept { return code_; }

    // Code for a failed system call's errno, by the table above.
    static int codeForErrno(int err) noexcept;
    // The message text for a code, without a full stop.
    static std::string messageFor(int code);

private:
    int code_;
};
