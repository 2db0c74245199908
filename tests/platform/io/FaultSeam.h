#pragma once

#include "platform/io/PosixCalls.h"

#include <string>
#include <vector>

// Makes a chosen file system call of the text file layer and the card store
// fail, or end the process on the spot, so tests can see what the card file
// holds after any single failure or crash. Arming any of it hooks
// beforeCall() into every call that touches the file system; it is built
// into tests only.
//
// A child process that armed anything is also armed through the environment
// variable TINDALOR_FAULT, read at the first call: "fail:<n>:<errno>" or
// "exit:<n>".
class FaultSeam final
{
public:
    FaultSeam() = delete;

    // Status a process ended by exitAt() leaves behind.
    static constexpr int ExitStatus = 86;

    // The n-th call from now (the next one is 1) fails with err, once.
    static void failAt(long n, int err);
    // The n-th call from now ends the process with _exit(ExitStatus).
    static void exitAt(long n);
    // Every call that would change path, or anything inside it when it is a
    // folder, fails with err: a read-only file or folder where permission
    // bits stop nothing (a root account).
    static void refuseWrites(const std::string& path, int err);
    // Keeps the name of every call from now on, for tests of their order.
    static void recordCalls();
    static const std::vector<std::string>& recordedCalls();
    // Disarms everything and forgets what was recorded.
    static void reset();
    // Arms from TINDALOR_FAULT when it is set; reports whether it was.
    static bool armFromEnvironment();

    using Access = posix::Access;
    // Counts the call named name; returns 0 to let it go ahead, or the errno
    // it must fail with. path may be null for calls on an open descriptor.
    static int beforeCall(const char* name, const char* path = nullptr,
                          Access access = Access::Reads);
};
