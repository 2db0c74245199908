#pragma once

#include "reminders/WallClock.h"

#include <QTimer>

class QSocketNotifier;

// The system's wall clock, with the wake-up kept by the kernel: a timer on
// the real-time clock for an absolute time, which still fires when the
// machine slept through that time, and which is cancelled, and so wakes us,
// when the clock is set. Nothing wakes the program while no time is asked for.
class TimerFdClock final : public WallClock
{
    Q_OBJECT
public:
    explicit TimerFdClock(QObject* parent = nullptr);
    ~TimerFdClock() override;
    TimerFdClock(const TimerFdClock&) = delete;
    TimerFdClock& operator=(const TimerFdClock&) = delete;

    DueTime now() const override;
    void wakeAt(std::optional<DueTime> at) override;

private:
    void expired();

    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    // Without a kernel timer (a sandbox that refuses it, no descriptor left)
    // a plain timer still wakes at the time, though late after a sleep.
    QTimer fallback_;
};
