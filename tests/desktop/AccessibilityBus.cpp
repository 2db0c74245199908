/*
 * Runs a session bus and an accessibility bus launcher as child processes, then runs reader
 * scripts that look into or act on a program's windows through them. start() takes the bus address
 * from the daemon's output and keeps it in address_, which startFor() hands to the session's
 * programs and runReader() to the scripts. Both sides thus meet on the same bus, and start() has
 * to succeed before read() or act() can find anything. The scripts answer in plain text, which
 * read() turns into objects.
 */
#include "tests/desktop/AccessibilityBus.h"

#include "tests/desktop/ChildProcess.h"
#include "tests/desktop/DesktopSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QTest>

namespace
{
const QString LauncherName = QStringLiteral("org.a11y.Bus");
// Qt keeps connections by name for the whole process, and connecting again under a name in use
// gives back the old connection. LauncherAnswers() therefore drops this one after each look.
const QString Connection = QStringLiteral("accessibility-bus-check");

// The environment replaces the inherited one, so the child sees just the variables passed here and
// none of the test's own desktop.
std::unique_ptr<QProcess> MakeProcess(const QProcessEnvironment& environment)
{
    auto process = MakeChildProcess();
    process->setProcessEnvironment(environment);
    return process;
}

bool LauncherAnswers(const QString& address)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, Connection);
    // The order matters: interface() is null on a connection that failed, so isConnected() has to
    // be asked first.
    const bool answers =
        bus.isConnected() && bus.interface()->isServiceRegistered(LauncherName).value();
    QDBusConnection::disconnectFromBus(Connection);
    return answers;
}

// Reads atspi_tree.py's lines: one object a line, its fields separated by tabs.
QList<AccessibleObject> ParseTree(const QString& output)
{
    QList<AccessibleObject> found;
    QString window;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Empty fields survive the split on tabs, so an object without a description or key still
        // gives eight.
        if (fields.size() != 8) {
            qWarning() << "the reader wrote a line of" << fields.size() << "fields:" << line;
            continue;
        }
        const int depth = fields[0].toInt();
        // Only windows have depth 0, and the lines come depth first, so the last caption seen
        // belongs to every deeper line until the next window. That carried caption is how eight
        // fields fill nine members.
        if (depth == 0)
            window = fields[2];
        found.append({depth, window, fields[1], fields[2], fields[3], fields[4],
                      fields[5] == QLatin1String("selected"), fields[6], fields[7]});
    }
    return found;
}
} // namespace

AccessibilityBus::AccessibilityBus()
{
    // The folder serves as XDG_RUNTIME_DIR, which has to be open to its owner alone.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

AccessibilityBus::~AccessibilityBus()
{
    // The launcher ends the accessibility bus it started, and the registry
    // on that bus ends with the bus.
    if (launcher_)
        EndChildProcess(*launcher_);
    // Ended after the launcher, which is a client of this bus.
    if (sessionBus_)
        EndChildProcess(*sessionBus_);
}

// No display: the launcher would otherwise announce its bus on the X root
// window, and programs must find it through the session bus as they do on a
// desktop where that bus is the only way.
QProcessEnvironment AccessibilityBus::environment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), runtime_.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    return environment;
}

bool AccessibilityBus::start()
{
    sessionBus_ = MakeProcess(environment());
    // --print-address writes the address once the bus takes connections.
    sessionBus_->start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
    // One deadline covers both waits: what the session bus uses up is no longer there for the
    // polling of the launcher.
    QDeadlineTimer deadline(DesktopSession::Timeout);
    // The output may arrive in pieces, so this waits for a whole line rather than for the first
    // bytes, which could be half an address.
    while (!sessionBus_->canReadLine()) {
        if (deadline.hasExpired() || !sessionBus_->waitForReadyRead(deadline.remainingTime())) {
            qWarning() << "session bus did not start:" << sessionBus_->readAllStandardError();
            return false;
        }
    }
    address_ = QString::fromLatin1(sessionBus_->readLine().trimmed());

    QProcessEnvironment launcherEnvironment = environment();
    launcherEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    launcher_ = MakeProcess(launcherEnvironment);
    launcher_->start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                     {QStringLiteral("--launch-immediately")});
    if (!launcher_->waitForStarted(DesktopSession::Timeout))
        return false;
    while (!LauncherAnswers(address_)) {
        // A launcher that has exited will not answer any more, so its end stops the wait before
        // the deadline does.
        if (deadline.hasExpired() || launcher_->state() != QProcess::Running) {
            qWarning() << "accessibility bus did not start:" << launcher_->readAllStandardError();
            return false;
        }
        // qWait() handles events, through which QProcess learns that the launcher has exited; a
        // plain sleep would leave state() at Running.
        QTest::qWait(50);
    }
    return true;
}

bool AccessibilityBus::startFor(DesktopSession& session)
{
    if (!start())
        return false;
    // The session merges these into the environment of programs it starts later, so this has to
    // come before the program's start.
    session.setProgramVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    // A screen reader turns the program's bridge on.
    session.setProgramVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                               QStringLiteral("1"));
    return true;
}

std::optional<QString> AccessibilityBus::runReader(const QString& script,
                                                   const QStringList& arguments,
                                                   const QString& home) const
{
    QProcess reader;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    reader.setProcessEnvironment(environment);
    reader.start(script, arguments);
    // False from waitForFinished() covers a script that could not be started as well as one still
    // running at the timeout, hence the kill, which does nothing to a process that has ended.
    if (!reader.waitForFinished(DesktopSession::Timeout) || reader.exitCode() != 0) {
        reader.kill();
        reader.waitForFinished();
        qWarning() << "the reader failed:" << arguments << reader.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

QList<AccessibleObject> AccessibilityBus::read(qint64 pid, const QString& home) const
{
    // A failed run becomes empty output and so an empty list, the same result as for a process
    // with no windows; only the log tells them apart.
    return ParseTree(
        runReader(QStringLiteral(ATSPI_TREE), {QString::number(pid)}, home).value_or(QString()));
}

std::optional<QString> AccessibilityBus::act(qint64 pid, const QString& home, const QString& verb,
                                             const QString& name, const QString& argument) const
{
    QStringList arguments{QString::number(pid), verb, name};
    // Null means no argument was given, while an empty string that is not null is passed on, so
    // "set" can be asked to clear a text.
    if (!argument.isNull())
        arguments << argument;
    return runReader(QStringLiteral(ATSPI_DO), arguments, home);
}
