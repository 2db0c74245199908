/*
 * Launches a helper on the given bus and holds the test until the helper's first output line,
 * which must be "ready". That line is consumed here, so the caller reads only what follows it.
 */
#include "tests/desktop/StandInProcess.h"

#include "tests/desktop/ChildProcess.h"
#include "tests/desktop/DesktopSession.h"

#include <QDeadlineTimer>
#include <QDebug>

std::unique_ptr<QProcess> StartStandIn(const QString& program, const QString& busAddress,
                                       const QStringList& options)
{
    auto process = MakeChildProcess();
    // Setting an environment replaces the inherited one, so the bus address is added to a copy of
    // it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    process->setProcessEnvironment(environment);
    process->start(program, options);
    QDeadlineTimer deadline(DesktopSession::Timeout);
    while (!process->canReadLine()) {
        if (deadline.hasExpired() || !process->waitForReadyRead(deadline.remainingTime())) {
            qWarning() << program << "did not start:" << process->readAllStandardError();
            return nullptr;
        }
    }
    if (process->readLine().trimmed() != "ready")
        return nullptr;
    return process;
}
