/*
 * Brings up lxqt-panel on a private bus and follows its state by asking that bus about the
 * watcher. startBus() has to come before startPanel(), which hands the bus's address to the panel.
 * After killPanel() the bus keeps running, so startPanel() can bring a new panel to the same
 * programs.
 */
#include "tests/desktop/StatusNotifierHost.h"

#include "tests/desktop/BusProperty.h"
#include "tests/desktop/ChildProcess.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/TrayItem.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTest>

namespace
{

// lxqt-panel now and then comes up without its watcher; it is started again
// when the watcher has not appeared by then.
constexpr int WatcherTimeoutMs = 10000;
// With three starts, the waits for the watcher add up to 30 seconds at most.
constexpr int PanelStarts = 3;

// The watcher's service and its interface share this name, so the constant serves as both in
// watcherHasHost().
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

// One panel along the top holding only the StatusNotifierItem host.
constexpr char PanelConfig[] = R"([General]
__userfile__=true

[panel1]
plugins=statusnotifier
position=Top
desktop=0

[statusnotifier]
type=statusnotifier
)";

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace

StatusNotifierHost::StatusNotifierHost(const DesktopSession& session) : session_(session)
{
    // The panel's XDG_RUNTIME_DIR, which the XDG rules want open to its owner alone.
    QDir(folder_.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(folder_.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

StatusNotifierHost::~StatusNotifierHost()
{
    if (panel_)
        EndChildProcess(*panel_);
}

bool StatusNotifierHost::startBus()
{
    return bus_.start();
}

QString StatusNotifierHost::busAddress() const
{
    return bus_.address();
}

QDBusConnection StatusNotifierHost::bus() const
{
    return bus_.connection();
}

bool StatusNotifierHost::startPanel()
{
    const QString home = session_.toolEnvironment().value(QStringLiteral("HOME"));
    if (!WriteFile(QDir(home).filePath(QStringLiteral(".config/lxqt/panel.conf")), PanelConfig))
        return false;
    QProcessEnvironment environment = session_.toolEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath(QStringLiteral("run")));
    // Keeps the panel on the session's X display even when the surrounding environment prefers
    // another Qt platform.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    for (int start = 0; start < PanelStarts; ++start) {
        // Ends the panel of the failed round, or the one killPanel() left behind, before panel_ is
        // replaced.
        if (panel_)
            EndChildProcess(*panel_);
        panel_ = MakeChildProcess();
        panel_->setProcessEnvironment(environment);
        panel_->start(QStringLiteral("lxqt-panel"), {});
        if (!panel_->waitForStarted(DesktopSession::Timeout))
            return false;
        QDeadlineTimer deadline(WatcherTimeoutMs);
        // Also stops early when the panel exits, so a crash doesn't use up the whole timeout. As
        // the loop has three ways to end, the watcher is asked once more below.
        while (!watcherHasHost() && !deadline.hasExpired() && panel_->state() == QProcess::Running)
            QTest::qWait(50);
        if (watcherHasHost())
            return true;
        qWarning() << "the panel came up without its watcher; starting it again:"
                   << panel_->readAllStandardError();
    }
    return false;
}

bool StatusNotifierHost::killPanel()
{
    // With no panel started there is nothing to wait for, which counts as success.
    if (!panel_)
        return true;
    panel_->kill();
    panel_->waitForFinished(DesktopSession::Timeout);
    QDeadlineTimer deadline(DesktopSession::Timeout);
    // The process being gone is not enough: the bus drops the watcher's name only when it notices
    // the closed connection.
    while (!watcherIsGone()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QStringList StatusNotifierHost::registeredItems() const
{
    return RegisteredTrayItems(bus());
}

bool StatusNotifierHost::watcherHasHost() const
{
    return BusProperty(bus(), WatcherService, WatcherPath, WatcherService,
                       QStringLiteral("IsStatusNotifierHostRegistered"))
        .toBool();
}

bool StatusNotifierHost::watcherIsGone() const
{
    // A failed query is not taken as absence; killPanel() then goes on polling until its deadline.
    const QDBusReply<bool> registered = bus().interface()->isServiceRegistered(WatcherService);
    return registered.isValid() && !registered.value();
}
