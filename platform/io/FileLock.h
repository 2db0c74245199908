#pragma once

#include <string>

// An exclusive advisory lock on a file of its own, held until the object goes
// away. The lock belongs to the open file, so a second holder is refused
// even within the same process.
class FileLock final
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on the file at path, making the file (mode 0600) when
    // missing. Throws InOutError 32 while another holder has it, or the code
    // of the failed open. Does nothing when already held.
    void acquire(const std::string& path);
    // The same for the file name in the folder open at folder, never through
    // a link: nobody can make the lock create or lock a file of their choice.
    void acquireIn(int folder, const std::string& name);
    bool held() const { return fd_ >= 0; }

private:
    void take(int fd);

    int fd_ = -1;
};
