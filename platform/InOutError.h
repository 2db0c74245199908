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
//   106   "Invalid numeric input"     (kept for the message table)
//   112   "I/O error 112"             ENOSPC, EDQUOT
//   1000 + errno  "I/O error <code>"  any other errno
class InOutError final : public std::runtime_error {
public:
    explicit InOutError(int code);

    int code() const noexcept { return code_; }

    // Code for a failed system call's errno, by the table above.
    static int codeForErrno(int err) noexcept;
    // The message text for a code, without a full stop.
    static std::string messageFor(int code);

private:
    int code_;
};
