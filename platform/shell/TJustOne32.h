#pragma once

#include <memory>
#include <string>

// Keeps a second copy of a program from running. The first copy started
// under a title holds a per-user lock named after that title for as long as
// it lives; the system drops the lock when the process ends, however it ends,
// so a crash never leaves a stale lock behind.
class TJustOne32 final
{
public:
    // Takes the lock for title. When no lock can be made at all, this copy
    // counts as the first and the reason goes to standard error.
    explicit TJustOne32(const std::string& title);
    ~TJustOne32();
    TJustOne32(const TJustOne32&) = delete;
    TJustOne32& operator=(const TJustOne32&) = delete;

    // True when an earlier copy holds the lock; this copy then holds nothing.
    bool AlreadyRunning() const { return alreadyRunning_; }

private:
    // What the first copy holds while it runs: its lock file, or on Windows
    // its named mutex.
    std::shared_ptr<void> held_;
    bool alreadyRunning_ = false;
};
