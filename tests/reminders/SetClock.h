#pragma once

#include "reminders/WallClock.h"

// A wall clock the test sets. Its one wake-up fires when the time set
// reaches it, or when the clock is set while one waits, as the system's does.
class SetClock final : public WallClock
{
    Q_OBJECT
public:
    explicit SetClock(DueTime now) : now_(now) {}

    DueTime now() const override { return now_; }
    void wakeAt(std::optional<DueTime> at) override { wakeUp_ = at; }

    // The wake-up waiting, if any.
    std::optional<DueTime> wakeUp() const { return wakeUp_; }
    // Time passes to now.
    void passTo(DueTime now)
    {
        now_ = now;
        if (wakeUp_ && *wakeUp_ <= now_) {
            wakeUp_.reset();
            emit woke();
        }
    }
    // Someone sets the clock to now.
    void setTo(DueTime now)
    {
        now_ = now;
        if (wakeUp_) {
            wakeUp_.reset();
            emit woke();
        }
    }

private:
    DueTime now_;
    std::optional<DueTime> wakeUp_;
};
