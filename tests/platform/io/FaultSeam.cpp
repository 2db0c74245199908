/*
 * Decides, before each hooked file system call, whether it goes ahead, fails with a chosen errno
 * or ends the process. The arming methods fill one static plan and install the hook; beforeCall()
 * then reads and counts down that same plan. Countdown, refused path and recording are separate
 * settings, so they can be combined until reset() clears them all.
 */
#include "tests/platform/io/FaultSeam.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{

struct Plan {
    bool armed = false;
    long callsLeft = 0; // the call that brings this to 0 fails or exits
    bool exits = false;
    int err = 0;
    std::string refusedPath;
    int refusedErr = 0;
    bool recording = false;
    std::vector<std::string> recorded;
};

// Every arming goes through here, so the seam sits in the calls from then on.
Plan& ArmedPlan()
{
    static Plan p;
    posix::SetCallHook(&FaultSeam::beforeCall);
    return p;
}

// With "/a/b" refused, "/a/b" and "/a/b/c" match but "/a/bc" does not, as the character after the
// prefix must end the path or be a slash.
bool IsInside(const char* path, const std::string& refused)
{
    const std::size_t n = refused.size();
    return std::strncmp(path, refused.c_str(), n) == 0 && (path[n] == '\0' || path[n] == '/');
}

} // namespace

// Shares its countdown with exitAt(), so the later of the two calls replaces the earlier.
void FaultSeam::failAt(long n, int err)
{
    Plan& p = ArmedPlan();
    p.armed = true;
    p.callsLeft = n;
    p.exits = false;
    p.err = err;
}

void FaultSeam::exitAt(long n)
{
    Plan& p = ArmedPlan();
    p.armed = true;
    p.callsLeft = n;
    p.exits = true;
}

void FaultSeam::refuseWrites(const std::string& path, int err)
{
    Plan& p = ArmedPlan();
    p.armed = true;
    p.refusedPath = path;
    p.refusedErr = err;
}

void FaultSeam::recordCalls()
{
    Plan& p = ArmedPlan();
    p.armed = true;
    p.recording = true;
}

const std::vector<std::string>& FaultSeam::recordedCalls()
{
    return ArmedPlan().recorded;
}

void FaultSeam::reset()
{
    ArmedPlan() = Plan{};
}

bool FaultSeam::armFromEnvironment()
{
    const char* value = std::getenv("TINDALOR_FAULT");
    if (value == nullptr)
        return false;
    char* rest = nullptr;
    if (std::strncmp(value, "fail:", 5) == 0) {
        const long n = std::strtol(value + 5, &rest, 10);
        // "fail:3:28" fails the third call with errno 28; without the second colon nothing is
        // armed.
        if (*rest != ':')
            return false;
        failAt(n, static_cast<int>(std::strtol(rest + 1, nullptr, 10)));
        return true;
    }
    if (std::strncmp(value, "exit:", 5) == 0) {
        exitAt(std::strtol(value + 5, nullptr, 10));
        return true;
    }
    return false;
}

int FaultSeam::beforeCall(const char* name, const char* path, Access access)
{
    // A static initialiser runs once, so the environment is read before the first call is counted
    // and is not read again here after a reset().
    static const bool fromEnvironment = armFromEnvironment();
    (void)fromEnvironment;

    Plan& p = ArmedPlan();
    if (!p.armed)
        return 0;
    if (p.recording)
        p.recorded.emplace_back(name);
    // After failAt(2, err) the first call takes the count to 1 and goes ahead, and the second
    // takes it to 0 and fails. The count then rests at 0, which turns this branch off.
    if (p.callsLeft > 0 && --p.callsLeft == 0) {
        if (p.exits)
            _exit(ExitStatus);
        return p.err;
    }
    if (access == Access::Changes && path != nullptr && !p.refusedPath.empty() &&
        IsInside(path, p.refusedPath))
        return p.refusedErr;
    return 0;
}
