#pragma once

#include "store/Reminder.h"

#include <QObject>

#include <optional>

// The time of day, and one wake-up on it at a time.
class WallClock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual DueTime now() const = 0;
    // Wakes once when the clock reaches at, in place of any earlier wake-up;
    // no time, no wake-up.
    virtual void wakeAt(std::optional<DueTime> at) = 0;

signals:
    // The time asked for has come, or the clock was set while a wake-up was
    // waiting: look at the time again.
    void woke();
};
