/*
 * Calls the program's D-Bus interface on a private bus and checks that the activation token ends
 * up in XDG_ACTIVATION_TOKEN and that the window shows. init builds the whole chain afresh for
 * each row: bus, card folder, card book, window, commands and the bus object that serves them.
 * Caller and service share one process, so the event loop of the test's thread must run while a
 * call is waiting for its answer. One test calls asynchronously for that reason, and the other
 * calls from a second thread.
 */
#include "shell/ApplicationOnBus.h"
#include "shell/BusNames.h"
#include "shell/ProgramCommands.h"
#include "shell/RunningCopyOnBus.h"
#include "tests/desktop/PrivateSessionBus.h"
#include "tests/store/CardFolder.h"
#include "window/CardBook.h"
#include "window/fVisible.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

// The activation token a caller gives on the bus, in its platform data or,
// for a later start, in its environment, goes to the window the call
// raises.
namespace
{
constexpr int Timeout = 10000;
// Qt keeps connections by name and returns an existing one for a known name. cleanup therefore
// disconnects it, or the next row would get a connection to a bus that has ended.
const QString ClientName = QStringLiteral("client");
} // namespace

class TestApplicationOnBus final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void platformDataTokenReachesTheWindow_data();
    void platformDataTokenReachesTheWindow();
    void laterStartsTokenReachesTheWindow();

private:
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<CardFolder> folder_;
    std::unique_ptr<CardBook> cards_;
    std::unique_ptr<TViewableForm> window_;
    std::unique_ptr<ProgramCommands> commands_;
    std::unique_ptr<ApplicationOnBus> onBus_;
};

void TestApplicationOnBus::init()
{
    // A token inherited from the desktop running the tests would otherwise show up in the "no
    // token" row.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    bus_ = std::make_unique<PrivateSessionBus>();
    QVERIFY2(bus_->start(), "dbus-daemon did not start");
    folder_ = std::make_unique<CardFolder>();
    cards_ = std::make_unique<CardBook>(folder_->data());
    cards_->open();
    window_ = std::make_unique<TViewableForm>(cards_.get());
    commands_ = std::make_unique<ProgramCommands>(*window_, *cards_);
    onBus_ = std::make_unique<ApplicationOnBus>(*commands_, bus_->connection());
}

void TestApplicationOnBus::cleanup()
{
    // Taken down in the reverse order of init, so each object goes before those it was built on,
    // and the bus goes last.
    onBus_.reset();
    commands_.reset();
    window_.reset();
    cards_.reset();
    folder_.reset();
    QDBusConnection::disconnectFromBus(ClientName);
    bus_.reset();
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void TestApplicationOnBus::platformDataTokenReachesTheWindow_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    // What the variable must hold after the call; empty when nothing is to be handed on.
    QTest::addColumn<QByteArray>("handedToQt");
    const QVariantMap token{{QStringLiteral("activation-token"), QStringLiteral("t-1")}};
    QTest::newRow("Activate") << "Activate" << QVariantList{token} << QByteArray("t-1");
    QTest::newRow("Activate, a startup id")
        << "Activate"
        << QVariantList{QVariantMap{{QStringLiteral("desktop-startup-id"), QStringLiteral("s-1")}}}
        << QByteArray("s-1");
    QTest::newRow("Open") << "Open" << QVariantList{QStringList(), token} << QByteArray("t-1");
    QTest::newRow("new-card") << "ActivateAction"
                              << QVariantList{QStringLiteral("new-card"), QVariantList(), token}
                              << QByteArray("t-1");
    QTest::newRow("no token") << "Activate" << QVariantList{QVariantMap()} << QByteArray();
    // The call carries a token, yet the refused action must neither hand it on nor show the
    // window.
    QTest::newRow("an unknown action")
        << "ActivateAction" << QVariantList{QStringLiteral("nothing"), QVariantList(), token}
        << QByteArray();
}

void TestApplicationOnBus::platformDataTokenReachesTheWindow()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QByteArray, handedToQt);
    QDBusConnection client = QDBusConnection::connectToBus(bus_->address(), ClientName);
    QDBusMessage call = QDBusMessage::createMethodCall(BusNames::Service, BusNames::Path,
                                                       BusNames::Application, method);
    call.setArguments(arguments);
    // A blocking call would stop this thread, which also has to answer; the wait below runs the
    // event loop instead.
    QDBusPendingCallWatcher answered(client.asyncCall(call));
    QTRY_VERIFY_WITH_TIMEOUT(answered.isFinished(), Timeout);
    // Empty with ActivateAction is the unknown action alone. The "no token" row is empty too but
    // uses Activate, so it must succeed and show the window.
    QCOMPARE(answered.isError(), handedToQt.isEmpty() && method == QLatin1String("ActivateAction"));
    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), handedToQt);
    QCOMPARE(window_->isVisible(), !answered.isError());
}

// The later start calls from a thread of its own here, since the copy it
// reaches answers on this one.
void TestApplicationOnBus::laterStartsTokenReachesTheWindow()
{
    qputenv("XDG_ACTIVATION_TOKEN", "from-the-launcher");
    RunningCopyOnBus copy(QDBusConnection::connectToBus(bus_->address(), ClientName));
    // Cleared before anything is sent, so the value found at the end must have been set again by
    // the call.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    std::atomic<bool> done{false};
    std::optional<QString> failure;
    std::thread later([&] {
        // Written by the second thread and read here only after join.
        failure = copy.send(Command::Show);
        done = true;
    });
    // Runs the event loop while waiting, which lets the bus object on this thread answer.
    const bool answered = QTest::qWaitFor([&] { return done.load(); }, Timeout);
    // Joined before any check, because a failing QVERIFY returns at once and destroying a thread
    // not yet joined ends the process.
    later.join();
    QVERIFY(answered);
    // An empty optional means the command was delivered; otherwise it holds the reason.
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("from-the-launcher"));
    QVERIFY(window_->isVisible());
}

QTEST_MAIN(TestApplicationOnBus)
#include "tst_applicationonbus.moc"
