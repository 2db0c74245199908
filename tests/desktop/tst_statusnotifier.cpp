#include "resources/Pictures.h"
#include "tests/desktop/DesktopFixture.h"
#include "tests/desktop/ProgramUnderTest.h"
#include "tests/desktop/TrayItem.h"
#include "tests/platform/io/FileBytes.h"

#include <QTest>

#include <algorithm>

// The real program under a tray host that speaks StatusNotifierItem: a
// private session bus and lxqt-panel on a virtual display. The test reads and
// drives the program's item over the bus, as the panel does with its items.
namespace
{

constexpr int Timeout = DesktopSession::Timeout;
// The program waits this long for a tray to appear before it shows its
// window instead; a second more lets that decision show.
constexpr int TrayHostGraceMs = 3000 + 1000;
// How long after the program a panel comes up at a slow login.
constexpr int TrayHostDelayMs = 10000;

} // namespace

class TestStatusNotifier final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    TestStatusNotifier() : DesktopFixture(DesktopNeeds().withBus(DesktopNeeds::Bus::Panel)) {}

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void itemCarriesIconTooltipAndMenu();
    void itemShowsWindow_data();
    void itemShowsWindow();
    void closeEntryEndsProgram();
    void contextMenuCallOpensMenuAtMouse();
    void restartedHostGetsItemBack();
    void waylandSessionRunsThroughX();
    void withoutEitherTrayWindowIsShown();
    void atLoginNoWindowUntilALateHostThenWhatFellDueIsTold();

private:
    // Starts the panel and the program, and waits until the program's item
    // is the one the watcher holds.
    QProcess* startWithItem(const QProcessEnvironment& overrides = {},
                            const QStringList& arguments = {});
    TrayItem item() const;
};

QProcess* TestStatusNotifier::startWithItem(const QProcessEnvironment& overrides,
                                            const QStringList& arguments)
{
    program_ = nullptr;
    [&] {
        QVERIFY2(panel_->startPanel(), "lxqt-panel did not come up with its watcher "
                                       "(scripts/deps --test installs it)");
        program_ = session_->startProgram(ProgramUnderTest(), overrides, arguments);
        QVERIFY(program_->waitForStarted(Timeout));
        QTRY_COMPARE_WITH_TIMEOUT(panel_->registeredItems().size(), 1, Timeout);
    }();
    return program_;
}

TrayItem TestStatusNotifier::item() const
{
    return TrayItem(panel_->bus(), panel_->registeredItems().value(0));
}

void TestStatusNotifier::itemCarriesIconTooltipAndMenu()
{
    QProcess* program = startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    const TrayItem tray = item();

    QCOMPARE(tray.toolTipTitle(), QStringLiteral("OLM' Reminder"));
    const QList<QImage> pictures = tray.iconPictures();
    QVERIFY(!pictures.isEmpty());
    for (const QImage& picture : pictures) {
        QVERIFY(!picture.isNull());
        QCOMPARE(picture,
                 ProgramIcon().pixmap(picture.size()).toImage().convertToFormat(picture.format()));
    }

    // Without an exported menu the path is "/NO_DBUSMENU", which no host can read.
    QVERIFY(tray.menuPath() != QStringLiteral("/NO_DBUSMENU"));
    const QList<TrayMenuEntry> entries = tray.menuEntries();
    QCOMPARE(LabelsOf(entries), (QStringList{QStringLiteral("_Show Form"), QStringLiteral("-"),
                                             QStringLiteral("-"), QStringLiteral("_Close")}));
    for (const TrayMenuEntry& entry : entries) {
        QVERIFY2(entry.visible, qPrintable(entry.label));
        QVERIFY2(entry.label == QStringLiteral("-") || entry.enabled, qPrintable(entry.label));
    }

    // The item is all the program shows: no window, and no word of a missing
    // notification area once the program has stopped waiting for one.
    QTest::qWait(TrayHostGraceMs);
    QCOMPARE(session_->visibleWindows(program->processId()), QList<WindowId>());
    QVERIFY(!program->readAllStandardError().contains("no notification area"));
}

void TestStatusNotifier::itemShowsWindow_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("left click (Activate)") << false << QStringList();
    QTest::newRow("\"Show Form\" in the menu") << true << QStringList();
    // The panel came up first, so the host is there before the program looks.
    QTest::newRow("left click, started at login after the panel")
        << false << QStringList{QStringLiteral("--at-login")};
}

void TestStatusNotifier::itemShowsWindow()
{
    QFETCH(bool, fromMenu);
    QFETCH(QStringList, arguments);
    const QProcess* program = startWithItem({}, arguments);
    QVERIFY(!QTest::currentTestFailed());
    const TrayItem tray = item();
    QCOMPARE(session_->reminderWindow(program->processId()), WindowId(0));

    if (fromMenu)
        QVERIFY(tray.clickMenuEntry(IdOf(tray.menuEntries(), QStringLiteral("_Show Form"))));
    else
        QVERIFY(tray.activate());
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program->processId()) != 0, Timeout);
}

void TestStatusNotifier::closeEntryEndsProgram()
{
    QProcess* program = startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    const TrayItem tray = item();

    QVERIFY(tray.clickMenuEntry(IdOf(tray.menuEntries(), QStringLiteral("_Close"))));
    QVERIFY(program->waitForFinished(Timeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    // The item left with the program.
    QTRY_COMPARE_WITH_TIMEOUT(panel_->registeredItems(), QStringList(), Timeout);
}

void TestStatusNotifier::contextMenuCallOpensMenuAtMouse()
{
    const QProcess* program = startWithItem();
    QVERIFY(!QTest::currentTestFailed());
    const QPoint mouse = session_->mousePosition();

    // The program has no other window, so the one that appears is the menu.
    QVERIFY(item().openContextMenu(mouse));
    QTRY_COMPARE_WITH_TIMEOUT(session_->visibleWindows(program->processId()).size(), 1, Timeout);
    const QRect menu = session_->geometry(session_->visibleWindows(program->processId()).at(0));
    QCOMPARE(menu.x() + menu.width(), mouse.x());
    QCOMPARE(menu.y(), mouse.y());
    QVERIFY(menu.width() > 0);
}

void TestStatusNotifier::restartedHostGetsItemBack()
{
    const QProcess* program = startWithItem();
    QVERIFY(!QTest::currentTestFailed());

    QVERIFY(panel_->killPanel());
    QVERIFY(panel_->startPanel());
    QTRY_COMPARE_WITH_TIMEOUT(panel_->registeredItems().size(), 1, Timeout);
    const TrayItem tray = item();
    QCOMPARE(LabelsOf(tray.menuEntries()).size(), 4);
    QVERIFY(tray.activate());
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program->processId()) != 0, Timeout);
}

void TestStatusNotifier::waylandSessionRunsThroughX()
{
    // A Wayland session that the program's packages bring no Qt platform for
    // (nor is there a compositor behind the name): the program comes up on
    // the X display, and its item with it.
    QProcessEnvironment wayland;
    wayland.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    wayland.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-tindalor-test"));
    wayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
    const QProcess* program = startWithItem(wayland);
    QVERIFY(!QTest::currentTestFailed());

    QVERIFY(item().activate());
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program->processId()) != 0, Timeout);
}

void TestStatusNotifier::withoutEitherTrayWindowIsShown()
{
    // A session bus with no watcher on it, and no XEmbed tray on the display.
    QProcess* program = session_->startProgram(ProgramUnderTest());
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program->processId()) != 0, Timeout);
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors += program->readAllStandardError()).contains("no notification area"), Timeout);
    QCOMPARE(panel_->registeredItems(), QStringList());
}

// Started with the session before the panel and the notification service:
// no window while it waits, longer than a start by hand would; then its item
// goes to the host that comes (so the tray Qt settled on is the D-Bus one),
// and the reminder that fell due meanwhile goes to the service that comes.
void TestStatusNotifier::atLoginNoWindowUntilALateHostThenWhatFellDueIsTold()
{
    QVERIFY(session_->writeCardFile("[Anna] 2001/05/14\r\nDentist at nine\r\n"));
    const QString reminders = session_->reminderFile();
    const QDateTime missed = QDateTime::currentDateTimeUtc().addSecs(-60);
    WriteFileBytes(reminders, missed.toString(Qt::ISODate).toLatin1() + "\t[Anna] 2001/05/14\r\n");
    QProcess* program =
        session_->startProgram(ProgramUnderTest(), {}, {QStringLiteral("--at-login")});
    QVERIFY(program->waitForStarted(Timeout));
    QTest::qWait(TrayHostDelayMs);
    QCOMPARE(session_->visibleWindows(program->processId()), QList<WindowId>());

    NotificationStandIn service(busAddress());
    QVERIFY(panel_->startPanel());
    QVERIFY(service.start());
    QTRY_COMPARE_WITH_TIMEOUT(panel_->registeredItems().size(), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(service.notices().size(), 1, Timeout);
    QCOMPARE(service.notices().front().value("summary").toString(),
             QStringLiteral("[Anna] 2001/05/14"));
    QVERIFY(item().activate());
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program->processId()) != 0, Timeout);
}

QTEST_MAIN(TestStatusNotifier)
#include "tst_statusnotifier.moc"
