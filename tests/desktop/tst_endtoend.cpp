#include "tests/desktop/DesktopFixture.h"
#include "tests/desktop/ProgramUnderTest.h"
#include "tests/platform/io/FileBytes.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <csignal>

// The real program, driven under a virtual display with a real tray host.
namespace
{

constexpr int Timeout = DesktopSession::Timeout;
// Qt's default double-click time, which the program runs with here.
constexpr int DoubleClickTimeMs = 400;
const QString Program = ProgramUnderTest();
const QByteArray NewCardFile = QByteArrayLiteral(" \r\n");

// Client positions of the reminder window's controls, by their centres.
constexpr QPoint IdField(150, 10);
constexpr QPoint NoteEditor(200, 140);
constexpr QPoint HideButton(57, 292);
constexpr QPoint CreateButton(232, 293);
constexpr QPoint FirstEntry(500, 47);

} // namespace

class TestEndToEnd final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    TestEndToEnd() : DesktopFixture(DesktopNeeds()) {}

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void startShowsOnlyTheTrayIcon();
    void leftClickShowsWindowAndCreateWritesCard();
    void ctrlSSavesAndListMenuUndoes();
    void everythingByKeysAlone();
    void trayMenuShowsWindowAndCloses();
    void secondStartEndsQuietly();
    void signalsEndCleanly_data();
    void signalsEndCleanly();
    void copyUnderAnotherNameCannotUseCardFile();
    void signalDuringStartUpErrorBoxEndsProgram();
    void restartedTrayHostGetsIconBack();
    void withoutTrayHostWindowIsShown();
    void lostDisplayEndsProgramAndFreesLock();

private:
    // The program's icon docked in the tray, or 0.
    WindowId trayIconOf(const QProcess& program) const;
    // Starts a first copy in the tray, then a copy of the executable under
    // another name, and waits for the copy's start-up error box.
    QProcess* startCopyBesideFirst();
};

WindowId TestEndToEnd::trayIconOf(const QProcess& program) const
{
    return session_->trayIconOf(program.processId());
}

void TestEndToEnd::startShowsOnlyTheTrayIcon()
{
    QVERIFY(session_->startTrayHost());
    const QProcess* program = startInTray();
    QVERIFY(program);

    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), NewCardFile, Timeout);
    QCOMPARE(session_->visibleWindows(program->processId()), {trayIconOf(*program)});
}

void TestEndToEnd::leftClickShowsWindowAndCreateWritesCard()
{
    QVERIFY(session_->startTrayHost());
    const QProcess* program = startInTray();
    QVERIFY(program);
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), NewCardFile, Timeout);
    const QDate before = QDate::currentDate();

    const WindowId window = session_->showWindowFromTray(program->processId());
    QVERIFY(window != 0);
    session_->click(window, IdField);
    session_->type(QStringLiteral("Anna"));
    session_->click(window, NoteEditor);
    session_->type(QStringLiteral("Call about the car"));
    session_->key(QStringLiteral("Return"));
    session_->type(QStringLiteral("Bring the papers"));
    session_->click(window, CreateButton);

    const auto fileFor = [](const QDate& date) {
        return NewCardFile + "[Anna] " + DesktopSession::shortDate(date) +
               "\r\nCall about the car\r\nBring the papers\r\n";
    };
    // Either date, should the test run across midnight.
    QTRY_VERIFY_WITH_TIMEOUT(session_->cardFileBytes() == fileFor(before) ||
                                 session_->cardFileBytes() == fileFor(QDate::currentDate()),
                             Timeout);
}

// A card's note changed and saved with Ctrl+S in the editor, then the save
// taken back from the list's menu, whose last entry is the undo.
void TestEndToEnd::ctrlSSavesAndListMenuUndoes()
{
    const QByteArray initial = NewCardFile + "[Anna] 1\r\nold\r\n\r\n[Bob] 2\r\nb\r\n";
    QVERIFY(session_->writeCardFile(initial));
    QVERIFY(session_->startTrayHost());
    const QProcess* program = startInTray();
    QVERIFY(program);
    const WindowId window = session_->showWindowFromTray(program->processId());
    QVERIFY(window != 0);

    session_->click(window, FirstEntry);
    session_->click(window, NoteEditor);
    session_->key(QStringLiteral("ctrl+a"));
    session_->type(QStringLiteral("new"));
    session_->key(QStringLiteral("ctrl+s"));
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(),
                              NewCardFile + "[Anna] 1\r\nnew\r\n[Bob] 2\r\nb\r\n", Timeout);

    session_->click(window, FirstEntry, 3);
    QTRY_VERIFY_WITH_TIMEOUT(session_->popupOf(program->processId()) != 0, Timeout);
    session_->key(QStringLiteral("Up"));
    session_->key(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), initial, Timeout);
}

// After the tray click, no pointer: a card made, found, changed and saved,
// given a reminder, deleted, taken back, and the window hidden.
void TestEndToEnd::everythingByKeysAlone()
{
    const QByteArray bob = "[Bob] 2\r\nb\r\n";
    QVERIFY(session_->writeCardFile(NewCardFile + bob));
    QVERIFY(session_->startTrayHost());
    const QProcess* program = startInTray();
    QVERIFY(program);
    const qint64 pid = program->processId();
    const WindowId window = session_->showWindowFromTray(pid);
    QVERIFY(window != 0);
    const QString reminders = session_->reminderFile();

    // The ID field has the focus; Tab goes by the list to the note.
    session_->type(QStringLiteral("Anna"));
    session_->key(QStringLiteral("Tab"));
    session_->key(QStringLiteral("Tab"));
    session_->type(QStringLiteral("Call about the car"));
    session_->key(QStringLiteral("ctrl+Return"));
    QByteArray anna;
    QTRY_VERIFY_WITH_TIMEOUT((anna = session_->cardFileBytes().mid(NewCardFile.size() + bob.size()))
                                 .endsWith("\r\nCall about the car\r\n"),
                             Timeout);
    const QByteArray header = anna.left(anna.indexOf('\r'));
    QVERIFY(header.startsWith("[Anna] "));

    // Found, chosen in the list of the cards found and changed in the note.
    session_->key(QStringLiteral("ctrl+f"));
    session_->type(QStringLiteral("car"));
    session_->key(QStringLiteral("Tab"));
    session_->key(QStringLiteral("space"));
    session_->key(QStringLiteral("Tab"));
    session_->key(QStringLiteral("ctrl+a"));
    session_->type(QStringLiteral("Call about the bike"));
    session_->key(QStringLiteral("ctrl+s"));
    const QByteArray saved = NewCardFile + bob + header + "\r\nCall about the bike\r\n";
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), saved, Timeout);

    // The list's menu opened by its key on the chosen card: "Remind Me..." is
    // the third entry. The dialog's hour, the fourth part, is moved on by one.
    session_->key(QStringLiteral("shift+Tab"));
    session_->key(QStringLiteral("Menu"));
    QTRY_VERIFY_WITH_TIMEOUT(session_->popupOf(program->processId()) != 0, Timeout);
    for (int entry = 0; entry < 3; ++entry)
        session_->key(QStringLiteral("Down"));
    session_->key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(session_->topLevelWindow(pid, QStringLiteral("Remind Me")) != 0,
                             Timeout);
    for (int part = 0; part < 3; ++part)
        session_->key(QStringLiteral("Tab"));
    session_->key(QStringLiteral("Up"));
    session_->key(QStringLiteral("Return"));
    const QDateTime tomorrowAtTen(QDate::currentDate().addDays(1), QTime(10, 0));
    QTRY_COMPARE_WITH_TIMEOUT(
        QFile::exists(reminders) ? FileBytes(reminders) : QByteArray(),
        tomorrowAtTen.toUTC().toString(Qt::ISODate).toLatin1() + '\t' + header + "\r\n", Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(session_->topLevelWindow(pid, QStringLiteral("Remind Me")),
                              WindowId(0), Timeout);
    session_->focus(window);

    // A delete drops the new file's first line; taking it back restores it.
    session_->key(QStringLiteral("Delete"));
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), bob, Timeout);
    session_->key(QStringLiteral("ctrl+z"));
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), saved, Timeout);

    // The first Escape closes the find field, the second hides the window.
    session_->key(QStringLiteral("Escape"));
    QTest::qWait(500);
    QVERIFY(session_->reminderWindow(pid) != 0);
    session_->key(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(session_->reminderWindow(pid), WindowId(0), Timeout);
    QCOMPARE(program->state(), QProcess::Running);
}

void TestEndToEnd::trayMenuShowsWindowAndCloses()
{
    QVERIFY(session_->startTrayHost());
    QProcess* program = startInTray();
    QVERIFY(program);

    session_->clickTrayIcon(program->processId(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(session_->popupOf(program->processId()) != 0, Timeout);
    const QRect menu = session_->geometry(session_->popupOf(program->processId()));
    const QPoint mouse = session_->mousePosition();
    QCOMPARE(menu.x() + menu.width(), mouse.x());
    QCOMPARE(menu.y(), mouse.y());
    session_->key(QStringLiteral("s"));
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program->processId()) != 0, Timeout);

    // A person's next right click comes later than a double click's second
    // one would, which Qt takes for a double click and opens no menu with.
    QTest::qWait(DoubleClickTimeMs);
    session_->clickTrayIcon(program->processId(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(session_->popupOf(program->processId()) != 0, Timeout);
    session_->key(QStringLiteral("c"));
    QVERIFY(program->waitForFinished(Timeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void TestEndToEnd::secondStartEndsQuietly()
{
    QVERIFY(session_->startTrayHost());
    const QProcess* first = startInTray();
    QVERIFY(first);
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), NewCardFile, Timeout);
    const WindowId firstIcon = trayIconOf(*first);

    QProcess* second = session_->startProgram(Program);
    QVERIFY(second->waitForFinished(Timeout));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardError(), QByteArray());
    QCOMPARE(second->readAllStandardOutput(), QByteArray());

    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(session_->visibleWindows(first->processId()), {firstIcon});
    QCOMPARE(session_->cardFileBytes(), NewCardFile);
}

void TestEndToEnd::signalsEndCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestEndToEnd::signalsEndCleanly()
{
    QFETCH(int, signalNumber);
    QVERIFY(session_->startTrayHost());
    QProcess* program = startInTray();
    QVERIFY(program);
    QVERIFY(session_->showWindowFromTray(program->processId()) != 0);

    QCOMPARE(kill(static_cast<pid_t>(program->processId()), signalNumber), 0);
    QVERIFY(program->waitForFinished(Timeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    // The lock went with it: the next start is a first copy again.
    QVERIFY(startInTray());
}

QProcess* TestEndToEnd::startCopyBesideFirst()
{
    QProcess* copy = nullptr;
    [&] {
        QVERIFY(session_->startTrayHost());
        QVERIFY(startInTray());
        QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), NewCardFile, Timeout);
        const QString copyPath = session_->folder() + QStringLiteral("/reminder");
        QVERIFY(QFile::copy(Program, copyPath));

        // Start-up raises no box but a card-file error's. The text of a box
        // cannot be read from outside; the window's tests check it.
        copy = session_->startProgram(copyPath);
        QTRY_VERIFY_WITH_TIMEOUT(session_->errorBox(copy->processId()) != 0, Timeout);
    }();
    return copy;
}

void TestEndToEnd::copyUnderAnotherNameCannotUseCardFile()
{
    const QProcess* copy = startCopyBesideFirst();
    QVERIFY(!QTest::currentTestFailed());
    session_->key(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(session_->errorBox(copy->processId()), WindowId(0), Timeout);

    QTRY_VERIFY_WITH_TIMEOUT(trayIconOf(*copy) != 0, Timeout);
    QCOMPARE(copy->state(), QProcess::Running);
    QCOMPARE(session_->cardFileBytes(), NewCardFile);
}

void TestEndToEnd::signalDuringStartUpErrorBoxEndsProgram()
{
    QProcess* copy = startCopyBesideFirst();
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(kill(static_cast<pid_t>(copy->processId()), SIGTERM), 0);
    QVERIFY(copy->waitForFinished(Timeout));
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy->exitCode(), 0);
}

void TestEndToEnd::restartedTrayHostGetsIconBack()
{
    QVERIFY(session_->startTrayHost());
    const QProcess* program = startInTray();
    QVERIFY(program);

    session_->stopTrayHost();
    QTRY_COMPARE_WITH_TIMEOUT(trayIconOf(*program), WindowId(0), Timeout);
    QVERIFY(session_->startTrayHost());
    QTRY_VERIFY_WITH_TIMEOUT(trayIconOf(*program) != 0, Timeout);
    QCOMPARE(session_->visibleWindows(program->processId()), {trayIconOf(*program)});
}

void TestEndToEnd::withoutTrayHostWindowIsShown()
{
    QProcess* program = session_->startProgram(Program);
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program->processId()) != 0, Timeout);
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors += program->readAllStandardError()).contains("no notification area"), Timeout);

    // Nothing could bring a hidden window back, so hiding it ends the program.
    session_->click(session_->reminderWindow(program->processId()), HideButton);
    QVERIFY(program->waitForFinished(Timeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

void TestEndToEnd::lostDisplayEndsProgramAndFreesLock()
{
    QVERIFY(session_->startTrayHost());
    QProcess* program = startInTray();
    QVERIFY(program);

    session_->stopTrayHost();
    session_->stopDisplay();
    QVERIFY(program->waitForFinished(Timeout));

    QVERIFY(session_->startDisplay());
    QVERIFY(session_->startTrayHost());
    QVERIFY(startInTray());
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
