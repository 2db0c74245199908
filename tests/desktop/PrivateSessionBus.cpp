/*
 * Writes a bus configuration into a temporary folder, runs dbus-daemon on it and connects the test
 * to the address the daemon prints. Service files go into the same folder, which the configuration
 * names as its only service directory.
 */
#include "tests/desktop/PrivateSessionBus.h"

#include "tests/desktop/ChildProcess.h"
#include "tests/desktop/DesktopSession.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace
{

// Both %1 become the temporary folder. With unix:dir the daemon picks the socket's name itself, so
// the address is known only once it is printed.
constexpr char BusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <servicedir>%1/services</servicedir>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

// Qt keeps connections by name for the whole process; the object's own address in the name keeps
// two buses alive at once apart.
PrivateSessionBus::PrivateSessionBus()
    : connectionName_(QStringLiteral("private-session-bus-%1").arg(quintptr(this), 0, 16))
{
}

PrivateSessionBus::~PrivateSessionBus()
{
    QDBusConnection::disconnectFromBus(connectionName_);
    if (daemon_)
        EndChildProcess(*daemon_);
}

bool PrivateSessionBus::offerService(const QString& name, const QString& commandLine)
{
    const QDir services(folder_.filePath(QStringLiteral("services")));
    QFile file(services.filePath(name + QStringLiteral(".service")));
    // Both values go in with one arg call, so a "%1" inside the command line is left as it is.
    const QByteArray bytes =
        QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(name, commandLine).toUtf8();
    return services.mkpath(QStringLiteral(".")) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

bool PrivateSessionBus::start()
{
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    const QByteArray bytes = QString::fromLatin1(BusConfig).arg(folder_.path()).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closing flushes the file, so the daemon finds the whole configuration when it reads it.
    file.close();
    daemon_ = MakeChildProcess();
    // Without forking the daemon stays this QProcess's child and can be ended through it.
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    QDeadlineTimer deadline(DesktopSession::Timeout);
    while (!daemon_->canReadLine()) {
        // Data may arrive without a full line, so the wait repeats, with one deadline for all
        // rounds.
        if (deadline.hasExpired() || !daemon_->waitForReadyRead(deadline.remainingTime())) {
            qWarning() << "session bus did not come up:" << daemon_->readAllStandardError();
            return false;
        }
    }
    address_ = QString::fromLatin1(daemon_->readLine().trimmed());
    return QDBusConnection::connectToBus(address_, connectionName_).isConnected();
}

QDBusConnection PrivateSessionBus::connection() const
{
    return QDBusConnection(connectionName_);
}
