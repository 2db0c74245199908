#include "reminders/TimerFdClock.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace
{
constexpr std::chrono::milliseconds PlainTimerReach = std::chrono::hours(24 * 24);
}

TimerFdClock::TimerFdClock(QObject* parent)
    : WallClock(parent), fd_(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, &WallClock::woke);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TimerFdClock::expired);
}

TimerFdClock::~TimerFdClock()
{
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

DueTime TimerFdClock::now() const
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

void TimerFdClock::wakeAt(std::optional<DueTime> at)
{
    fallback_.stop();
    itimerspec when = {};
    if (at) {
        // A zero time would disarm the timer: a time at or before the epoch
        // is long past, and a nanosecond after it is as good.
        const auto seconds = at->time_since_epoch().count();
        when.it_value.tv_sec = seconds > 0 ? static_cast<time_t>(seconds) : 0;
        when.it_value.tv_nsec = seconds > 0 ? 0 : 1;
    }
    if (fd_ >= 0 &&
        ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0)
        return;
    if (at) {
        // A plain timer runs for at most some 24 days; waking early only
        // looks at the time again.
        const auto wait = std::clamp<std::chrono::milliseconds>(
            *at - now(), std::chrono::seconds(0), PlainTimerReach);
        fallback_.start(wait);
    }
}

// Read either way, so the descriptor is quiet again: expired, or cancelled
// (ECANCELED) because the clock was set.
void TimerFdClock::expired()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
    if (got == sizeof expirations || (got < 0 && errno == ECANCELED))
        emit woke();
}
