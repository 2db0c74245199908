#include "platform/shell/TrayHostWatch.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A StatusNotifierItem watcher of the test's own, on its own connection to a
// private bus: it counts how often its host is asked for, and registers a
// host when told to.
class CountingWatcher final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
public:
    bool IsStatusNotifierHostRegistered() const
    {
        ++asked;
        return hasHost;
    }
    void registerHost()
    {
        hasHost = true;
        emit StatusNotifierHostRegistered();
    }

    mutable int asked = 0;
    bool hasHost = false;

public slots:
    // Answered in turn, after whatever the watch asked before.
    void Ping() {}

signals:
    void StatusNotifierHostRegistered();
};

// Counts a signal the test sends itself through the bus.
class Probe final : public QObject
{
    Q_OBJECT
public:
    int heard = 0;
public slots:
    void ping() { ++heard; }
};

namespace
{
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ProbePath = QStringLiteral("/probe");
const QString ProbeInterface = QStringLiteral("org.olm.Tindalor.Probe");
} // namespace

class TestTrayHostWatch final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void watcherWithAHostIsATray_data();
    void watcherWithAHostIsATray();
    void watcherWithoutAHostIsNoTray();
    void nothingMoreOnceAHostCame();
    void xembedTrayCountsOnlyWhereItCanBe();
    void xembedTrayThereFromTheStart();

private:
    void offerWatcher(bool withHost);
    void withdrawWatcher();
    // Returns once the watch has handled all the bus told it so far, and the
    // watcher has answered all the watch asked meanwhile.
    void drainBus();
    QDBusConnection watchBus() const;

    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<CountingWatcher> watcher_;
};

void TestTrayHostWatch::init()
{
    bus_ = std::make_unique<PrivateSessionBus>();
    QVERIFY2(bus_->start(), "dbus-daemon did not start (scripts/deps --test installs it)");
    QVERIFY(QDBusConnection::connectToBus(bus_->address(), QStringLiteral("watch")).isConnected());
    watcher_ = std::make_unique<CountingWatcher>();
}

void TestTrayHostWatch::cleanup()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
    watcher_.reset();
    bus_.reset();
}

QDBusConnection TestTrayHostWatch::watchBus() const
{
    return QDBusConnection(QStringLiteral("watch"));
}

void TestTrayHostWatch::offerWatcher(bool withHost)
{
    watcher_->hasHost = withHost;
    QDBusConnection bus = bus_->connection();
    QVERIFY(bus.registerObject(WatcherPath, watcher_.get(),
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                   QDBusConnection::ExportAllProperties));
    QVERIFY(bus.registerService(WatcherService));
}

void TestTrayHostWatch::withdrawWatcher()
{
    QDBusConnection bus = bus_->connection();
    QVERIFY(bus.unregisterService(WatcherService));
    bus.unregisterObject(WatcherPath);
}

void TestTrayHostWatch::drainBus()
{
    // What the bus sends comes in order, so once the probe is heard the watch
    // has had everything before it ...
    Probe probe;
    QVERIFY(watchBus().connect(QString(), ProbePath, ProbeInterface, QStringLiteral("Ping"), &probe,
                               SLOT(ping())));
    // Sent to the watch's connection alone, so no match rule has to be in
    // place at the bus first.
    QVERIFY(bus_->connection().send(QDBusMessage::createTargetedSignal(
        watchBus().baseService(), ProbePath, ProbeInterface, QStringLiteral("Ping"))));
    QTRY_COMPARE(probe.heard, 1);
    // ... and once the watcher answers a call on the watch's connection, it
    // has answered whatever the watch asked before.
    if (bus_->connection().interface()->isServiceRegistered(WatcherService)) {
        QDBusPendingCallWatcher ping(watchBus().asyncCall(QDBusMessage::createMethodCall(
            WatcherService, WatcherPath, WatcherService, QStringLiteral("Ping"))));
        QTRY_VERIFY(ping.isFinished());
        QVERIFY(!ping.isError());
    }
}

void TestTrayHostWatch::watcherWithAHostIsATray_data()
{
    QTest::addColumn<bool>("watcherFirst");
    QTest::addColumn<bool>("hostFirst");
    // The first is a start at login with the panel up before the program.
    QTest::newRow("watcher and host there before the watch") << true << true;
    QTest::newRow("watcher with its host after the watch") << false << true;
    QTest::newRow("watcher before the watch, its host after") << true << false;
    QTest::newRow("watcher after the watch, its host later") << false << false;
}

void TestTrayHostWatch::watcherWithAHostIsATray()
{
    QFETCH(bool, watcherFirst);
    QFETCH(bool, hostFirst);
    if (watcherFirst)
        offerWatcher(hostFirst);
    TrayHostWatch watch(TrayKinds::StatusNotifierItem, watchBus());
    QSignalSpy arrived(&watch, &TrayHostWatch::arrived);
    if (!watcherFirst)
        offerWatcher(hostFirst);
    if (!hostFirst) {
        QTRY_VERIFY(watcher_->asked > 0);
        watcher_->registerHost();
    }
    QTRY_VERIFY(watch.found());
    QCOMPARE(arrived.count(), 1);

    // Whoever asks after the host came is not left waiting for a signal
    // that has gone.
    bool ran = false;
    watch.whenFound(this, [&] { ran = true; });
    QVERIFY(ran);
}

void TestTrayHostWatch::watcherWithoutAHostIsNoTray()
{
    offerWatcher(false);
    const TrayHostWatch watch(TrayKinds::StatusNotifierItem, watchBus());
    QTRY_VERIFY(watcher_->asked > 0);
    drainBus();
    QVERIFY(!watch.found());
    bool ran = false;
    watch.whenFound(this, [&] { ran = true; });
    QVERIFY(!ran);

    watcher_->registerHost();
    QTRY_VERIFY(watch.found());
    QVERIFY(ran);
}

void TestTrayHostWatch::nothingMoreOnceAHostCame()
{
    offerWatcher(true);
    const TrayHostWatch watch(TrayKinds::StatusNotifierItem, watchBus());
    QSignalSpy arrived(&watch, &TrayHostWatch::arrived);
    QTRY_VERIFY(watch.found());
    drainBus();
    const int asked = watcher_->asked;

    // The panel restarts: its watcher leaves and comes back, and its host
    // registers again.
    withdrawWatcher();
    offerWatcher(true);
    watcher_->registerHost();
    drainBus();
    QCOMPARE(watcher_->asked, asked);
    QCOMPARE(arrived.count(), 1);

    // A watch that had not yet found one would have asked.
    const TrayHostWatch later(TrayKinds::StatusNotifierItem, watchBus());
    QTRY_VERIFY(later.found());
    QCOMPARE(watcher_->asked, asked + 1);
}

void TestTrayHostWatch::xembedTrayCountsOnlyWhereItCanBe()
{
    DesktopSession session;
    QVERIFY2(session.startDisplay(), "Xvfb did not start (scripts/deps --test installs it)");
    qputenv("DISPLAY", session.toolEnvironment().value(QStringLiteral("DISPLAY")).toLatin1());
    const QDBusConnection noBus(QStringLiteral("no bus"));
    const TrayHostWatch onX11(TrayKinds::StatusNotifierItemOrXEmbed, noBus);
    const TrayHostWatch onWayland(TrayKinds::StatusNotifierItem, noBus);
    QSignalSpy arrived(&onX11, &TrayHostWatch::arrived);
    QVERIFY(!onX11.found());

    QVERIFY2(session.startTrayHost(), "trayer did not start (scripts/deps --test installs it)");
    QTRY_VERIFY(onX11.found());
    QVERIFY(!onWayland.found());

    // A tray that restarts takes the selection anew, which is no news.
    session.stopTrayHost();
    QVERIFY(session.startTrayHost());
    QTRY_VERIFY(TrayHostWatch(TrayKinds::StatusNotifierItemOrXEmbed, noBus).found());
    QCoreApplication::processEvents();
    QCOMPARE(arrived.count(), 1);
}

void TestTrayHostWatch::xembedTrayThereFromTheStart()
{
    DesktopSession session;
    QVERIFY2(session.startDisplay(), "Xvfb did not start (scripts/deps --test installs it)");
    qputenv("DISPLAY", session.toolEnvironment().value(QStringLiteral("DISPLAY")).toLatin1());
    QVERIFY2(session.startTrayHost(), "trayer did not start (scripts/deps --test installs it)");

    // The owner is asked as the watch is made, so it is found before any event.
    const QDBusConnection noBus(QStringLiteral("no bus"));
    QTRY_VERIFY(TrayHostWatch(TrayKinds::StatusNotifierItemOrXEmbed, noBus).found());
    QVERIFY(!TrayHostWatch(TrayKinds::StatusNotifierItem, noBus).found());
}

QTEST_MAIN(TestTrayHostWatch)
#include "tst_trayhostwatch.moc"
