#include "reminders/TimerFdClock.h"

#include <windows.h>

#include <algorithm>
#include <vector>

// On Windows a plain timer waits for the time; it runs on while the machine
// sleeps and does not hear the clock set, so the system's broadcasts for a
// resume and a change of the clock wake every clock to look at the time
// again. They reach top-level windows only: one hidden window per process
// hears them.
namespace
{

constexpr std::chrono::milliseconds PlainTimerReach = std::chrono::hours(24 * 24);

std::vector<TimerFdClock*>& Clocks()
{
    static std::vector<TimerFdClock*> clocks;
    return clocks;
}

LRESULT CALLBACK Hears(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool resumed = message == WM_POWERBROADCAST &&
                         (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND);
    if (message == WM_TIMECHANGE || resumed) {
        // A copy: a woken clock's listeners may make or end clocks.
        const std::vector<TimerFdClock*> clocks = Clocks();
        for (TimerFdClock* clock : clocks)
            emit clock->woke();
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void ListenToTheSystem()
{
    static HWND window = nullptr;
    if (window != nullptr)
        return;
    WNDCLASSW kind = {};
    kind.lpfnWndProc = Hears;
    kind.hInstance = ::GetModuleHandleW(nullptr);
    kind.lpszClassName = L"TindalorClockWindow";
    ::RegisterClassW(&kind);
    window = ::CreateWindowExW(0, kind.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               kind.hInstance, nullptr);
}

} // namespace

TimerFdClock::TimerFdClock(QObject* parent) : WallClock(parent), fd_(-1)
{
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, &WallClock::woke);
    ListenToTheSystem();
    Clocks().push_back(this);
}

TimerFdClock::~TimerFdClock()
{
    auto& clocks = Clocks();
    clocks.erase(std::remove(clocks.begin(), clocks.end(), this), clocks.end());
}

DueTime TimerFdClock::now() const
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

void TimerFdClock::wakeAt(std::optional<DueTime> at)
{
    fallback_.stop();
    if (!at)
        return;
    // A plain timer runs for at most some 24 days; waking early only looks
    // at the time again.
    const auto wait = std::clamp<std::chrono::milliseconds>(*at - now(), std::chrono::seconds(0),
                                                            PlainTimerReach);
    fallback_.start(wait);
}
