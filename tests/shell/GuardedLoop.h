#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <functional>

// Runs an event loop that the code under test is expected to end; a loop
// that is never ended returns -1 after ten seconds instead of hanging.
inline int RunGuardedLoop(const std::function<int()>& loop)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(10000);
    return loop();
}

inline int RunGuardedLoop()
{
    return RunGuardedLoop([] { return QCoreApplication::exec(); });
}
