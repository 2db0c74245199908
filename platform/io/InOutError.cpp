/*
 * Maps a failed call's errno to a code, and a code to the text that what() returns. The
 * constructor builds that text from the code alone, so the two cannot disagree.
 */
#include "platform/io/InOutError.h"

#include <cerrno>

InOutError::InOutError(int code) : std::runtime_error(messageFor(code)), code_(code) {}

int InOutError::codeForErrno(int err) noexcept
{
    switch (err) {
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return InvalidFilename;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    default:
        // The base keeps raw errno values clear of the small codes above: EEXIST, 17 on Linux,
        // gives 1017.
        return OtherErrnoBase + err;
    }
}

std::string InOutError::messageFor(int code)
{
    switch (code) {
    case FileNotFound:
        return "File not found";
    case InvalidFilename:
        return "Invalid filename";
    case TooManyOpenFiles:
        return "Too many open files";
    case AccessDenied:
        return "File access denied";
    case ReadBeyondEnd:
        return "Read beyond end of file";
    case OutOfDiskSpace:
        return "Disk full";
    case InvalidNumericInput:
        return "Invalid numeric input";
    // DiskFull lands here too, so a full disk reads "I/O error 112".
    default:
        return "I/O error " + std::to_string(code);
    }
}
