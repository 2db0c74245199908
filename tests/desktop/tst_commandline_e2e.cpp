/*
 * Drives a copy of the program in the tray by starting further processes with options, or by calls
 * on the session bus, and checks what comes of it. Every test and data row gets a desktop session
 * of its own from init. Most tests then let startFirst bring up the copy that is to be reached;
 * run starts another process, waits for its end and keeps what it printed. The outcome is read
 * from the exit code, the two output streams, whether the window is visible and the exact bytes of
 * the card file. Window changes are polled for, as they may come after the process or call that
 * asked for them has ended.
 */
#include "tests/desktop/DesktopFixture.h"
#include "tests/desktop/ProgramUnderTest.h"
#include "tests/store/CardFilePath.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDate>
#include <QTest>

// The program driven from the command line and over the session bus, as a
// key binding or a launcher's menu drives it, under a virtual display with
// an XEmbed tray host and a private session bus.
namespace
{

constexpr int Timeout = DesktopSession::Timeout;
const QString Program = ProgramUnderTest();
// What the file holds ahead of the first card when a test wrote no card file beforehand; IsCard
// takes it as the bytes before the new card.
const QByteArray NewCardFile = QByteArrayLiteral(" \r\n");
// A file with one card, written before the program starts. A card added to it comes after Bob's,
// so it is the list's second entry.
const QByteArray Cards = QByteArrayLiteral("[Bob] 2\r\nb\r\n");
const QString Service = QStringLiteral("org.olm.Tindalor");
const QString Path = QStringLiteral("/org/olm/Tindalor");

// Client positions of the reminder window's controls, by their centres.
constexpr QPoint IdField(150, 10);
constexpr QPoint NoteEditor(200, 140);
constexpr QPoint SecondEntry(500, 60);

// What "Create Mib" writes for this ID and these lines today (or
// yesterday, should the test run across midnight).
bool IsCard(const QByteArray& bytes, const QByteArray& before, const QByteArray& id,
            const QByteArray& lines)
{
    // The whole file is compared, so a change to the earlier cards fails as well. With Cards
    // before, the ID Anna and the line "one\r\n", it must read "[Bob] 2\r\nb\r\n[Anna] ", the
    // short date, "\r\n" and "one\r\n".
    for (const QDate& date : {QDate::currentDate(), QDate::currentDate().addDays(-1)}) {
        if (bytes == before + '[' + id + "] " + DesktopSession::shortDate(date) + "\r\n" + lines)
            return true;
    }
    return false;
}

} // namespace

class TestCommandLineEndToEnd final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    TestCommandLineEndToEnd()
        : DesktopFixture(DesktopNeeds().withBus(DesktopNeeds::Bus::Private).withXembedTray())
    {
    }

private slots:
    // QTest calls init and cleanup around each data row too, so no row sees the card file or the
    // running copy of the row before.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void toggleTwiceHidesAndShows();
    void newGivesAClearedFocusedIdField_data();
    void newGivesAClearedFocusedIdField();
    void showStartsTheProgramWhenNoneRuns();
    void hideAndQuitWithoutACopyDoNothing_data();
    void hideAndQuitWithoutACopyDoNothing();
    void addWritesWhatCreateMibWrites_data();
    void addWritesWhatCreateMibWrites();
    void addIsListedAtOnceInTheRunningCopy();
    void inputErrorsLeaveTheFile_data();
    void inputErrorsLeaveTheFile();
    void plainSecondStartChangesNothing();
    void busActionsDoWhatTheOptionsDo();
    void busAddRefusesWhatTheWindowRefuses();
    void withoutABusOptionsForTheRunningCopyFail();

private:
    // Starts the program in the tray on the session bus.
    QProcess* startFirst();
    // Runs the program with these arguments and this standard input until it
    // ends; the exit code, or -1 when it does not end.
    int run(const QStringList& arguments, const QByteArray& input = {});
    bool windowShown() const;
    QDBusMessage callAction(const QString& action) const;

    // What the latest run printed. A run that returns -1 leaves the values of the one before, so
    // they are to be read after the exit code has been checked.
    QByteArray output_;
    QByteArray errors_;
};

// Returns null when there is no program or when its name does not appear in time, so callers wrap
// the call in QVERIFY. A call sent to the name before it is registered would find no owner to
// answer it, and a test would fail by chance.
QProcess* TestCommandLineEndToEnd::startFirst()
{
    startInTray();
    // Its name comes once it has made its window, a little after its icon.
    const auto named = [&] {
        // Asks the bus itself who is registered, over the test's own connection, so the program is
        // not disturbed by the polling.
        return bus_->connection().interface()->isServiceRegistered(Service).value();
    };
    if (program_ && !QTest::qWaitFor(named, Timeout)) {
        qWarning() << "the program took no name on the bus";
        return nullptr;
    }
    return program_;
}

int TestCommandLineEndToEnd::run(const QStringList& arguments, const QByteArray& input)
{
    QProcess* program = session_->startProgram(Program, {}, arguments);
    program->write(input);
    // Closing the channel gives the program the end of its input, also when there is nothing to
    // write. With --add it takes its lines from there, and without an end it could wait for more
    // until the timeout.
    program->closeWriteChannel();
    // A crash counts as not ending: an exit code means something only after a normal exit.
    if (!program->waitForFinished(Timeout) || program->exitStatus() != QProcess::NormalExit)
        return -1;
    output_ = program->readAllStandardOutput();
    errors_ = program->readAllStandardError();
    return program->exitCode();
}

bool TestCommandLineEndToEnd::windowShown() const
{
    // Looks at the process in program_, not at those started by run, so program_ has to be set
    // first. A window of 0 stands for none shown.
    return session_->reminderWindow(program_->processId()) != 0;
}

QDBusMessage TestCommandLineEndToEnd::callAction(const QString& action) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, QStringLiteral("org.freedesktop.Application"),
                                       QStringLiteral("ActivateAction"));
    // The arguments have to come in the order the interface gives them: the action's name, its
    // parameters and the platform data, the last two empty here. The call blocks until the reply
    // or the timeout, and a refusal comes back as a message of type ErrorMessage for the caller to
    // look at.
    call << action << QVariantList() << QVariantMap();
    return bus_->connection().call(call, QDBus::Block, Timeout);
}

void TestCommandLineEndToEnd::toggleTwiceHidesAndShows()
{
    QVERIFY(startFirst());
    QCOMPARE(run({QStringLiteral("--toggle")}), 0);
    // The wait matters beyond the check: the next toggle acts on the state the window is in, so
    // one sent before the window is up could do the opposite of what the test expects.
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(), Timeout);

    // Shown and active: hidden, and the program stays.
    QCOMPARE(run({QStringLiteral("--toggle")}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(), Timeout);
    QCOMPARE(program_->state(), QProcess::Running);
    QCOMPARE(run({QStringLiteral("--toggle")}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(), Timeout);
    // This covers the third toggle alone, as each run replaces the text of the one before.
    QCOMPARE(errors_, QByteArray());
}

void TestCommandLineEndToEnd::newGivesAClearedFocusedIdField_data()
{
    QTest::addColumn<bool>("hiddenFirst");
    QTest::newRow("window shown") << false;
    QTest::newRow("window hidden") << true;
}

// What was typed is gone and the keys go to the ID field: a card made by
// keys alone carries only what is typed after --new.
void TestCommandLineEndToEnd::newGivesAClearedFocusedIdField()
{
    QFETCH(bool, hiddenFirst);
    QVERIFY(startFirst());
    const WindowId window = session_->showWindowFromTray(program_->processId());
    QVERIFY(window != 0);
    // Both fields are filled in either row, so that there is something for --new to clear; the
    // second row then hides the window with Escape.
    session_->click(window, IdField);
    session_->type(QStringLiteral("Old"));
    session_->click(window, NoteEditor);
    session_->type(QStringLiteral("old note"));
    if (hiddenFirst) {
        session_->key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!windowShown(), Timeout);
    }

    QCOMPARE(run({QStringLiteral("--new")}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(), Timeout);
    // Typed without a click first: the letters reach the ID only if --new itself has put the focus
    // there.
    session_->type(QStringLiteral("Anna"));
    // Tab goes by the list to the note.
    session_->key(QStringLiteral("Tab"));
    session_->key(QStringLiteral("Tab"));
    session_->type(QStringLiteral("Call about the car"));
    session_->key(QStringLiteral("ctrl+Return"));
    // Text left over from before, such as "Old" in the ID or "old note" in the note, would make
    // the file differ from this one card.
    QTRY_VERIFY_WITH_TIMEOUT(
        IsCard(session_->cardFileBytes(), NewCardFile, "Anna", "Call about the car\r\n"), Timeout);
}

void TestCommandLineEndToEnd::showStartsTheProgramWhenNoneRuns()
{
    // Kept in program_ rather than started by run, as this process is to stay, and windowShown
    // looks at program_.
    program_ = session_->startProgram(Program, {}, {QStringLiteral("--show")});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(session_->trayIconOf(program_->processId()) != 0, Timeout);
    // It is the running copy now.
    QCOMPARE(run({QStringLiteral("--hide")}), 0);
    // The window belongs to the first process, so its going shows that the second one passed
    // --hide on.
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(), Timeout);
    QCOMPARE(program_->state(), QProcess::Running);
}

void TestCommandLineEndToEnd::hideAndQuitWithoutACopyDoNothing_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--hide") << QStringLiteral("--hide");
    QTest::newRow("--quit") << QStringLiteral("--quit");
}

void TestCommandLineEndToEnd::hideAndQuitWithoutACopyDoNothing()
{
    QFETCH(QString, option);
    QCOMPARE(run({option}), 0);
    // Joined, so that a single check fails on text in either stream.
    QCOMPARE(errors_ + output_, QByteArray());
    // With no copy running, neither option may leave a card file behind.
    QCOMPARE(session_->cardFileBytes(), NoCardFile);
}

void TestCommandLineEndToEnd::addWritesWhatCreateMibWrites_data()
{
    QTest::addColumn<bool>("copyRuns");
    QTest::newRow("into the running copy") << true;
    QTest::newRow("no copy runs") << false;
}

// Lines up to the first empty one, with LF or CR LF ends; what follows is
// not the card's.
void TestCommandLineEndToEnd::addWritesWhatCreateMibWrites()
{
    QFETCH(bool, copyRuns);
    // Written before the copy starts, so that it is there for the program from the beginning.
    QVERIFY(session_->writeCardFile(Cards));
    if (copyRuns)
        QVERIFY(startFirst());

    // The input mixes both line ends. "Call about the car" and "Bring the papers" are taken, the
    // empty third line ends the card, and "not this" is dropped; the file then has CR LF after
    // both lines.
    QCOMPARE(run({QStringLiteral("--add"), QStringLiteral("Anna")},
                 "Call about the car\nBring the papers\r\n\nnot this\n"),
             0);
    QCOMPARE(errors_ + output_, QByteArray());
    // Checked once without polling: when the process has ended with 0 the card must be in the
    // file, also when it was the running copy that took it. The bytes are printed should the check
    // fail.
    QVERIFY2(IsCard(session_->cardFileBytes(), Cards, "Anna",
                    "Call about the car\r\nBring the papers\r\n"),
             session_->cardFileBytes().constData());
    if (copyRuns)
        QCOMPARE(program_->state(), QProcess::Running);
}

// The card is the list's at once: chosen and deleted in the window before
// the copy could have heard of the file's change from the file itself.
void TestCommandLineEndToEnd::addIsListedAtOnceInTheRunningCopy()
{
    QVERIFY(session_->writeCardFile(Cards));
    QVERIFY(startFirst());
    const WindowId window = session_->showWindowFromTray(program_->processId());
    QVERIFY(window != 0);

    QCOMPARE(run({QStringLiteral("--add"), QStringLiteral("Anna")}, "Call about the car\n"), 0);
    // No wait between the add and the click, on purpose: a pause would give the copy time to
    // notice the changed file, and the test would pass without the card having been listed at
    // once.
    session_->click(window, SecondEntry);
    session_->key(QStringLiteral("Delete"));
    // With Anna's card deleted the file is byte for byte what it was at the start, so Bob's card
    // has not been touched either.
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), Cards, Timeout);
}

void TestCommandLineEndToEnd::inputErrorsLeaveTheFile_data()
{
    QTest::addColumn<bool>("copyRuns");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("message");
    const QByteArray tooLong = "tindalor: The Mib ID is longer than 20 characters.\n";
    const QByteArray breaking = "tindalor: The Mib ID holds a line break or a Ctrl-Z character.\n";
    // Nine cases, each with and without a running copy, make 18 rows. The messages are the same in
    // both, so a user cannot tell from them which process looked at the input.
    for (const bool copyRuns : {true, false}) {
        const char* where = copyRuns ? "copy runs" : "no copy";
        // Fills the first column and hands the row back, so the values streamed after it must
        // follow the order of the other columns: ID, input, message.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, where) << copyRuns;
        };
        row("empty ID") << QString() << QByteArray("line\n")
                        << QByteArray("tindalor: Mib ID needed!!!\n");
        // Both the ID and the lines are missing here; the message expected is the one about the
        // ID, so that check comes first.
        row("empty ID, no lines") << QString() << QByteArray()
                                  << QByteArray("tindalor: Mib ID needed!!!\n");
        // An empty first line ends the card before it has any line, so the text after it does not
        // count.
        row("empty first line") << QStringLiteral("Anna") << QByteArray("\nline\n")
                                << QByteArray("tindalor: No data entered!!!\n");
        row("no input") << QStringLiteral("Anna") << QByteArray()
                        << QByteArray("tindalor: No data entered!!!\n");
        row("21 characters") << QStringLiteral("123456789012345678901") << QByteArray("line\n")
                             << tooLong;
        // 19 digits, an accented letter and an x: 21 characters but 22 bytes in UTF-8. The limit
        // and its message speak of characters.
        row("21 characters, one of two bytes")
            << QStringLiteral("1234567890123456789\u00e9x") << QByteArray("line\n") << tooLong;
        row("line feed") << QStringLiteral("An\nna") << QByteArray("line\n") << breaking;
        row("carriage return") << QStringLiteral("An\rna") << QByteArray("line\n") << breaking;
        row("Ctrl-Z") << QString::fromLatin1("An\x1A"
                                             "na")
                      << QByteArray("line\n") << breaking;
    }
}

void TestCommandLineEndToEnd::inputErrorsLeaveTheFile()
{
    QFETCH(bool, copyRuns);
    QFETCH(QString, id);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, message);
    QVERIFY(session_->writeCardFile(Cards));
    if (copyRuns)
        QVERIFY(startFirst());

    // A refusal is told by the exit code 1 and a message on standard error, with standard output
    // left empty for scripts that read it.
    QCOMPARE(run({QStringLiteral("--add"), id}, input), 1);
    QCOMPARE(errors_, message);
    QCOMPARE(output_, QByteArray());
    QCOMPARE(session_->cardFileBytes(), Cards);
}

// With a note typed and the window hidden, and on a bus where the running
// copy owns its name, a start without options still only ends: the window
// stays hidden and keeps what was typed.
void TestCommandLineEndToEnd::plainSecondStartChangesNothing()
{
    QVERIFY(startFirst());
    const qint64 pid = program_->processId();
    WindowId window = session_->showWindowFromTray(pid);
    QVERIFY(window != 0);
    session_->click(window, IdField);
    session_->type(QStringLiteral("Anna"));
    session_->click(window, NoteEditor);
    session_->type(QStringLiteral("typed"));
    session_->key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(), Timeout);
    // Taken after the window has gone, as the state that the second start must leave as it is.
    const QList<WindowId> windows = session_->visibleWindows(pid);

    QCOMPARE(run({}), 0);
    QCOMPARE(errors_ + output_, QByteArray());
    // A fixed wait, since the check is that nothing happens: polling would succeed at once, before
    // a window that comes up late could be seen.
    QTest::qWait(500);
    QCOMPARE(session_->visibleWindows(pid), windows);
    QCOMPARE(program_->state(), QProcess::Running);
    window = session_->showWindowFromTray(pid);
    QVERIFY(window != 0);
    // Making the card is how the test reads the fields back: "Anna" and "typed" reach the file
    // only if the second start has kept them.
    session_->key(QStringLiteral("ctrl+Return"));
    QTRY_VERIFY_WITH_TIMEOUT(IsCard(session_->cardFileBytes(), NewCardFile, "Anna", "typed\r\n"),
                             Timeout);
}

void TestCommandLineEndToEnd::busActionsDoWhatTheOptionsDo()
{
    QVERIFY(startFirst());
    QDBusMessage activate = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    // The platform data a launcher sends along. The token here is a made-up text, and the window
    // must come up with it all the same.
    activate << QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("token")}};
    QCOMPARE(bus_->connection().call(activate).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(), Timeout);

    // The order counts: each action starts from the state the one before has left. Toggle hides
    // here because show came just before it, and new-card then has to bring a hidden window up.
    QCOMPARE(callAction(QStringLiteral("hide")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(), Timeout);
    QCOMPARE(callAction(QStringLiteral("show")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(), Timeout);
    QCOMPARE(callAction(QStringLiteral("toggle")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(!windowShown(), Timeout);
    QCOMPARE(callAction(QStringLiteral("new-card")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(), Timeout);
    // As after --new, the keys go to the ID field without a click.
    session_->type(QStringLiteral("Anna"));
    session_->key(QStringLiteral("Tab"));
    session_->key(QStringLiteral("Tab"));
    session_->type(QStringLiteral("by the bus"));
    session_->key(QStringLiteral("ctrl+Return"));
    QTRY_VERIFY_WITH_TIMEOUT(
        IsCard(session_->cardFileBytes(), NewCardFile, "Anna", "by the bus\r\n"), Timeout);

    // An action the program does not know must be answered with an error, and the copy has to
    // survive it.
    const QDBusMessage unknown = callAction(QStringLiteral("delete-everything"));
    QCOMPARE(unknown.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(program_->state(), QProcess::Running);
    // Last, as it ends the program. The call still has to get its reply, and the process must then
    // end normally with code 0 rather than be cut off.
    QCOMPARE(callAction(QStringLiteral("quit")).type(), QDBusMessage::ReplyMessage);
    QVERIFY(program_->waitForFinished(Timeout));
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->exitCode(), 0);
}

void TestCommandLineEndToEnd::busAddRefusesWhatTheWindowRefuses()
{
    QVERIFY(session_->writeCardFile(Cards));
    QVERIFY(startFirst());
    // Calls the program's own interface for cards, which takes the lines as a list of strings
    // where --add reads them from standard input. It returns the whole reply, so that callers can
    // look at its type or its error text.
    const auto add = [&](const QString& id, const QStringList& lines) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Service, Path, QStringLiteral("org.olm.Tindalor.Cards"), QStringLiteral("Add"));
        call << id << lines;
        return bus_->connection().call(call, QDBus::Block, Timeout);
    };
    const QDBusMessage noId = add(QString(), {QStringLiteral("line")});
    // The same words as on the command line, without the program's name in front and the line end
    // behind.
    QCOMPARE(noId.errorMessage(), QStringLiteral("Mib ID needed!!!"));
    // The first line is empty, so there is no data although a second line follows.
    const QDBusMessage noData = add(QStringLiteral("Anna"), {QString(), QStringLiteral("line")});
    QCOMPARE(noData.errorMessage(), QStringLiteral("No data entered!!!"));
    QCOMPARE(session_->cardFileBytes(), Cards);

    // The empty string in the middle ends the card as an empty line of input does: "one" is
    // written and "x" is not.
    QCOMPARE(
        add(QStringLiteral("Anna"), {QStringLiteral("one"), QString(), QStringLiteral("x")}).type(),
        QDBusMessage::ReplyMessage);
    // Not polled: once the reply is there, the card has to be in the file.
    QVERIFY(IsCard(session_->cardFileBytes(), Cards, "Anna", "one\r\n"));
}

// Where no session bus is, the running copy cannot be reached: said, and
// not taken for done.
void TestCommandLineEndToEnd::withoutABusOptionsForTheRunningCopyFail()
{
    // Has to come before the start, so that neither the copy in the tray nor the processes of run
    // are given a bus.
    session_->setSessionBus(QString());
    QVERIFY(session_->writeCardFile(Cards));
    // Not startFirst, which would wait for a name on the bus that cannot appear here.
    QVERIFY(startInTray());

    QCOMPARE(run({QStringLiteral("--show")}), 1);
    // Compares the beginning alone, which leaves the rest of the message free to change.
    QVERIFY2(errors_.startsWith("tindalor: No session bus"), errors_.constData());
    QCOMPARE(run({QStringLiteral("--add"), QStringLiteral("Anna")}, "line\n"), 1);
    QVERIFY2(errors_.startsWith("tindalor: No session bus"), errors_.constData());
    // The card must not be written behind the back of the copy that could not be told of it.
    QCOMPARE(session_->cardFileBytes(), Cards);
    QVERIFY(!windowShown());
}

// The test itself opens no window, so it does without a GUI application; the core one gives it the
// event loop that its waits and its bus connection need.
QTEST_GUILESS_MAIN(TestCommandLineEndToEnd)
#include "tst_commandline_e2e.moc"
