#include "tests/desktop/DesktopFixture.h"
#include "tests/desktop/ProgramUnderTest.h"
#include "tests/desktop/TrayItem.h"
#include "tests/platform/io/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <optional>

// The real program as a native Wayland client: on weston's headless desktop,
// with a stand-in StatusNotifierItem host and a stand-in notification
// service on its session bus, and its window driven through the
// accessibility bus as a screen reader's user drives it, since no tool
// types or clicks into another client's window on Wayland.
namespace
{

constexpr int Timeout = DesktopSession::Timeout;
const QString Program = ProgramUnderTest();
const QString Anna = QStringLiteral("[Anna] 2001/05/14");
const QByteArray Cards = "[Anna] 2001/05/14\r\nDentist at nine\r\n"
                         "[Bob] 2001/05/15\r\nBirthday on Friday\r\n";

// Waits for what the reader sees: each look takes a while, which QTRY_*
// would not count against its timeout.
bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, Timeout);
}

} // namespace

class TestWaylandEndToEnd final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    TestWaylandEndToEnd()
        : DesktopFixture(DesktopNeeds()
                             .onWeston()
                             .withBus(DesktopNeeds::Bus::Reader)
                             .withTrayStandIn()
                             .withNotices())
    {
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void trayItemShowsTheWindowAndCloses();
    void leakOfTheProgramStillFailsItsExit();
    void contextMenuOpensNoWindow();
    void restartedHostGetsItemBack();
    void cardIsCreatedAndDeleted();
    void reminderShowRaisesTheWindowWithItsToken();
    void withoutAHostTheWindowShowsUntilOneComes();

private:
    // Starts the program and waits until its item is registered.
    void startWithItem();
    std::optional<QString> act(const QString& verb, const QString& name,
                               const QString& argument = {}) const;
    // Whether the reminder window is on the screen, as the reader sees it.
    bool windowShown() const;
    // Whether the list's entry is the chosen one.
    bool chosen(const QString& entry) const;
    // The program's item as the host sees it.
    TrayItem item() const;
};

void TestWaylandEndToEnd::startWithItem()
{
    QVERIFY(host_->start());
    program_ = session_->startProgram(Program);
    QVERIFY(program_->waitForStarted(Timeout));
    QTRY_COMPARE_WITH_TIMEOUT(host_->registeredItems().size(), 1, Timeout);
}

std::optional<QString> TestWaylandEndToEnd::act(const QString& verb, const QString& name,
                                                const QString& argument) const
{
    return readerBus_->act(program_->processId(), session_->folder(), verb, name, argument);
}

bool TestWaylandEndToEnd::windowShown() const
{
    const std::optional<QString> states =
        act(QStringLiteral("states"), DesktopSession::WindowCaption);
    return states && states->split(QLatin1Char(' ')).contains(QStringLiteral("showing"));
}

bool TestWaylandEndToEnd::chosen(const QString& entry) const
{
    const std::optional<QString> states = act(QStringLiteral("states"), entry);
    return states && states->split(QLatin1Char(' ')).contains(QStringLiteral("selected"));
}

TrayItem TestWaylandEndToEnd::item() const
{
    return TrayItem(host_->bus(), host_->registeredItems().value(0));
}

// The item a Wayland desktop shows, its exported menu and a click on it, the
// window's app id, by which the desktop finds the program's entry and icon,
// and a start without a word from Qt on standard error.
void TestWaylandEndToEnd::trayItemShowsTheWindowAndCloses()
{
    startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(item().toolTipTitle(), QStringLiteral("OLM' Reminder"));
    const QList<TrayMenuEntry> menu = item().menuEntries();
    QCOMPARE(LabelsOf(menu), QStringList({"_Show Form", "-", "-", "_Close"}));
    QVERIFY(!windowShown());

    QVERIFY(item().activate());
    QVERIFY(eventually([&] { return windowShown(); }));
    QCOMPARE(weston_->appIds(), QStringList({"org.olm.Tindalor"}));
    // The size it has on X11, placed where the compositor likes.
    QCOMPARE(act(QStringLiteral("size"), DesktopSession::WindowCaption).value_or(QString()),
             QStringLiteral("620 309\n"));
    QVERIFY(act(QStringLiteral("press"), QStringLiteral("Hide Mib")));
    QVERIFY(eventually([&] { return !windowShown(); }));

    QVERIFY(item().clickMenuEntry(IdOf(menu, QStringLiteral("_Show Form"))));
    QVERIFY(eventually([&] { return windowShown(); }));
    QVERIFY(item().clickMenuEntry(IdOf(menu, QStringLiteral("_Close"))));
    QVERIFY(program_->waitForFinished(Timeout));
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->exitCode(), 0);
    QCOMPARE(programErrors(), QByteArray());
}

// What keeps Qt's and Mesa's blocks out of the sanitizer's report hides no
// leak of the program's own along the same path.
void TestWaylandEndToEnd::leakOfTheProgramStillFailsItsExit()
{
#ifndef LEAK_ONCE
    QSKIP("only the sanitizer build checks for leaks");
#else
    const QString preload = weston_->programEnvironment().value(QStringLiteral("LD_PRELOAD"));
    session_->setProgramVariable(QStringLiteral("LD_PRELOAD"),
                                 preload + QLatin1Char(':') + QStringLiteral(LEAK_ONCE));
    startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(item().activate());
    QVERIFY(eventually([&] { return windowShown(); }));
    QVERIFY(item().clickMenuEntry(IdOf(item().menuEntries(), QStringLiteral("_Close"))));
    QVERIFY(program_->waitForFinished(Timeout));
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QVERIFY(program_->exitCode() != 0);
    const QByteArray report = programErrors();
    QVERIFY2(report.contains("Direct leak of 128 byte(s) in 1 object(s)"), report.constData());
    QVERIFY2(!report.contains("<unknown module>"), report.constData());
#endif
}

// A host that asks the item for a menu of its own gets none: the program
// could not place it, nor close it on a click elsewhere. Qt's tray log tells
// when the ask has arrived, and the program's Wayland requests show each
// window it makes.
void TestWaylandEndToEnd::contextMenuOpensNoWindow()
{
    session_->setProgramVariable(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    session_->setProgramVariable(QStringLiteral("QT_LOGGING_RULES"),
                                 QStringLiteral("qt.qpa.tray.debug=true"));
    startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    const QByteArray newWindow = ".get_toplevel(";
    QVERIFY(item().openContextMenu({500, 10}));
    QTRY_VERIFY_WITH_TIMEOUT(programErrors().contains("qt.qpa.tray: 500 10"), Timeout);
    QTest::qWait(500);
    QCOMPARE(programErrors().count(newWindow), 0);

    // A window that does come up is seen so.
    QVERIFY(item().activate());
    QVERIFY(eventually([&] { return windowShown(); }));
    QTRY_COMPARE_WITH_TIMEOUT(programErrors().count(newWindow), 1, Timeout);
}

void TestWaylandEndToEnd::restartedHostGetsItemBack()
{
    startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    host_->kill();
    QVERIFY(host_->start());
    QTRY_COMPARE_WITH_TIMEOUT(host_->registeredItems().size(), 1, Timeout);
    QVERIFY(item().activate());
    QVERIFY(eventually([&] { return windowShown(); }));
}

// A card typed in and created, then chosen in the list and deleted, all
// through the reader's actions and values.
void TestWaylandEndToEnd::cardIsCreatedAndDeleted()
{
    QVERIFY(session_->writeCardFile(Cards));
    startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(item().activate());
    QVERIFY(eventually([&] { return windowShown(); }));
    const QDate before = QDate::currentDate();

    QVERIFY(act(QStringLiteral("set"), QStringLiteral("Tel. Key"), QStringLiteral("Carl")));
    QVERIFY(act(QStringLiteral("set"), QStringLiteral("Your Reminder"),
                QStringLiteral("Call about the car\nBring the papers")));
    QVERIFY(act(QStringLiteral("press"), QStringLiteral("Create Mib")));
    const auto withCarl = [&](const QDate& date) {
        return Cards + "[Carl] " + DesktopSession::shortDate(date) +
               "\r\nCall about the car\r\nBring the papers\r\n";
    };
    // Either date, should the test run across midnight.
    QTRY_VERIFY_WITH_TIMEOUT(session_->cardFileBytes() == withCarl(before) ||
                                 session_->cardFileBytes() == withCarl(QDate::currentDate()),
                             Timeout);

    QVERIFY(act(QStringLiteral("press"), Anna));
    QVERIFY(eventually([&] { return chosen(Anna); }));
    QVERIFY(act(QStringLiteral("press"), QStringLiteral("Delete Mib")));
    QTRY_VERIFY_WITH_TIMEOUT(!session_->cardFileBytes().contains("[Anna]"), Timeout);
    QVERIFY(session_->cardFileBytes().contains("[Bob] 2001/05/15\r\nBirthday on Friday\r\n"));
}

// The notification service hands over an activation token before the
// user's Show, as Wayland desktops do; the window comes up with the card.
void TestWaylandEndToEnd::reminderShowRaisesTheWindowWithItsToken()
{
    QVERIFY(session_->writeCardFile(Cards));
    const QString reminders =
        QFileInfo(session_->cardFile()).dir().filePath(QStringLiteral("reminders.txt"));
    const QByteArray due = QDateTime::currentDateTimeUtc()
                               .addSecs(-60)
                               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                               .toLatin1() +
                           "Z\t[Bob] 2001/05/15\r\n";
    WriteFileBytes(reminders, due);
    QVERIFY(notices_->start());
    startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    QTRY_COMPARE_WITH_TIMEOUT(notices_->notices().size(), 1, Timeout);
    QVERIFY(!windowShown());

    const int id = notices_->notices().front().value("id").toInt();
    notices_->handOverToken(id, QStringLiteral("wayland-test-token"));
    notices_->invoke(id, QStringLiteral("show"));
    QVERIFY(eventually([&] { return windowShown(); }));
    QVERIFY(eventually([&] { return chosen(QStringLiteral("[Bob] 2001/05/15")); }));
    QTRY_COMPARE_WITH_TIMEOUT(FileBytes(reminders), QByteArray(), Timeout);
}

// With no host on the bus the window comes up by itself; a host that comes
// later gets the item, and from then on hiding the window no longer ends
// the program.
void TestWaylandEndToEnd::withoutAHostTheWindowShowsUntilOneComes()
{
    program_ = session_->startProgram(Program);
    QVERIFY(eventually([&] { return windowShown(); }));
    QTRY_VERIFY_WITH_TIMEOUT(programErrors().contains("no notification area"), Timeout);
    QCOMPARE(programErrors().count('\n'), 1);

    QVERIFY(host_->start());
    QTRY_COMPARE_WITH_TIMEOUT(host_->registeredItems().size(), 1, Timeout);
    QVERIFY(act(QStringLiteral("press"), QStringLiteral("Hide Mib")));
    QVERIFY(eventually([&] { return !windowShown(); }));
    QVERIFY(item().activate());
    QVERIFY(eventually([&] { return windowShown(); }));
    QCOMPARE(program_->state(), QProcess::Running);
}

QTEST_MAIN(TestWaylandEndToEnd)
#include "tst_wayland_e2e.moc"
