#include "tests/desktop/DesktopFixture.h"
#include "tests/desktop/ProgramUnderTest.h"
#include "tests/platform/io/FileBytes.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

// The real program's reminders under a virtual display with an XEmbed tray
// host, on a private session bus where a stand-in notification service
// records every notice and answers as a user would.
namespace
{

constexpr int Timeout = DesktopSession::Timeout;
// How long after the program a panel comes up at a slow login.
constexpr int TrayHostDelayMs = 10000;
const QString DialogCaption = QStringLiteral("Remind Me");
const QByteArray Cards = "[Anna] 2001/05/14\r\n"
                         "Dentist at nine\r\n"
                         "Bring <the> card & pay\r\n"
                         "Third line\r\n"
                         "Fourth line\r\n"
                         "[Bob] 2001/05/15\r\n"
                         "Birthday on Friday\r\n";
const QString AnnaBody =
    QStringLiteral("Dentist at nine\nBring &lt;the&gt; card &amp; pay\nThird line");

// The card list's first entry and its row height, in the window's pixels.
constexpr QPoint FirstEntry(450, 46);

QByteArray DueText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + 'Z';
}

QByteArray Line(const QDateTime& time, const QByteArray& header)
{
    return DueText(time) + '\t' + header + "\r\n";
}

} // namespace

class TestRemindersEndToEnd final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    TestRemindersEndToEnd()
        : DesktopFixture(DesktopNeeds().withBus(DesktopNeeds::Bus::Private).withNotices())
    {
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void dueReminderIsNotified();
    void missedRemindersAreToldAtStartOldestFirst();
    void showChoosesTheCardAndEndsTheReminder_data();
    void showChoosesTheCardAndEndsTheReminder();
    void snoozeTellsAgainInTenMinutes();
    void remindMeFromTheListsMenu();
    void aRepeatingReminderFromTheDialogIsToldTwice();
    void withoutANotificationServiceTheTrayTells();
    void atLoginNoWindowUntilALateTrayThenWhatFellDueIsTold();

private:
    QByteArray reminders() const;
    // Writes the card file and the reminder file, starts the notification
    // service unless told not to, then the program, and waits until it sits
    // in the tray.
    QProcess* start(const QByteArray& reminders, bool withService = true);
    WindowId windowOf(const QString& caption) const;
    // Opens the window from the tray, and the dialog from the list's menu
    // for the first card.
    void openRemindMe();
    // The tray icon's message on the screen, or 0.
    WindowId trayMessage() const { return session_->popupOf(program_->processId()); }
};

QByteArray TestRemindersEndToEnd::reminders() const
{
    const QString path = session_->reminderFile();
    return QFile::exists(path) ? FileBytes(path) : QByteArray();
}

WindowId TestRemindersEndToEnd::windowOf(const QString& caption) const
{
    return session_->topLevelWindow(program_->processId(), caption);
}

QProcess* TestRemindersEndToEnd::start(const QByteArray& reminders, bool withService)
{
    [&] {
        QVERIFY(session_->writeCardFile(Cards));
        if (!reminders.isNull())
            WriteFileBytes(session_->reminderFile(), reminders);
        if (withService)
            QVERIFY(notices_->start(
                {QStringLiteral("--capabilities"), QStringLiteral("actions,body,body-markup")}));
        QVERIFY(session_->startTrayHost());
        QVERIFY(startInTray());
    }();
    return program_;
}

void TestRemindersEndToEnd::dueReminderIsNotified()
{
    // A few seconds ahead: the program is up and waiting by then.
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(4);
    const QDateTime dueSecond = QDateTime::fromSecsSinceEpoch(due.toSecsSinceEpoch(), Qt::UTC);
    start(Line(dueSecond, "[Anna] 2001/05/14"));
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(notices_->notices().isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(notices_->notices().size(), 1, Timeout);
    // Not before its time; how soon after it is the in-process tests' matter.
    QVERIFY(QDateTime::currentDateTimeUtc() >= dueSecond);
    const QJsonObject notice = notices_->notices().front();
    QCOMPARE(notice.value("app_name").toString(), QStringLiteral("Tindalor"));
    QCOMPARE(notice.value("app_icon").toString(), QStringLiteral("org.olm.Tindalor"));
    QCOMPARE(notice.value("summary").toString(), QStringLiteral("[Anna] 2001/05/14"));
    QCOMPARE(notice.value("body").toString(), AnnaBody);
    QCOMPARE(notice.value("expire_timeout").toInt(), 0);
    QCOMPARE(notice.value("actions").toArray().toVariantList(),
             QVariantList({"default", "", "show", "Show", "snooze", "Snooze 10 Minutes"}));
    // The desktop entry the program gave Qt as its own, which Wayland
    // desktops know its windows by as well.
    QCOMPARE(notice.value("hints").toObject().value("desktop-entry").toString(),
             QStringLiteral("org.olm.Tindalor"));
    // Only the notice: the window stays hidden until the user asks.
    QCOMPARE(session_->reminderWindow(program_->processId()), WindowId(0));
}

void TestRemindersEndToEnd::missedRemindersAreToldAtStartOldestFirst()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    start(Line(now.addDays(-1), "[Anna] 2001/05/14") + Line(now.addDays(-2), "[Bob] 2001/05/15"));
    QVERIFY(!QTest::currentTestFailed());
    QTRY_COMPARE_WITH_TIMEOUT(notices_->notices().size(), 2, Timeout);
    QCOMPARE(noticeSummaries(), QStringList({QStringLiteral("[Bob] 2001/05/15"),
                                             QStringLiteral("[Anna] 2001/05/14")}));
}

void TestRemindersEndToEnd::showChoosesTheCardAndEndsTheReminder_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Show") << QStringLiteral("show");
    QTest::newRow("a click on the notice") << QStringLiteral("default");
}

void TestRemindersEndToEnd::showChoosesTheCardAndEndsTheReminder()
{
    QFETCH(QString, action);
    const QByteArray later = Line(QDateTime::currentDateTimeUtc().addDays(3), "[Bob] 2001/05/15");
    start(Line(QDateTime::currentDateTimeUtc().addSecs(-60), "[Anna] 2001/05/14") + later);
    QVERIFY(!QTest::currentTestFailed());
    QTRY_COMPARE_WITH_TIMEOUT(notices_->notices().size(), 1, Timeout);

    const int id = notices_->notices().front().value("id").toInt();
    notices_->invoke(id, action);
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program_->processId()) != 0, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(reminders(), later, Timeout);
    QCOMPARE(notices_->notices().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(notices_->closeRequests(), QList<int>({id}), Timeout);
}

void TestRemindersEndToEnd::snoozeTellsAgainInTenMinutes()
{
    const QByteArray missed =
        Line(QDateTime::currentDateTimeUtc().addSecs(-60), "[Anna] 2001/05/14");
    start(missed);
    QVERIFY(!QTest::currentTestFailed());
    QTRY_COMPARE_WITH_TIMEOUT(notices_->notices().size(), 1, Timeout);

    const QDateTime before = QDateTime::currentDateTimeUtc();
    const int id = notices_->notices().front().value("id").toInt();
    notices_->invoke(id, QStringLiteral("snooze"));
    QTRY_VERIFY_WITH_TIMEOUT(reminders() != missed, Timeout);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const QDateTime snoozed =
        QDateTime::fromString(QString::fromLatin1(reminders().left(20)), Qt::ISODate);
    QVERIFY2(snoozed >= before.addSecs(10 * 60 - 1) && snoozed <= after.addSecs(10 * 60),
             reminders().constData());
    QCOMPARE(reminders().mid(20), QByteArray("\t[Anna] 2001/05/14\r\n"));
    QCOMPARE(session_->reminderWindow(program_->processId()), WindowId(0));
    QCOMPARE(notices_->notices().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(notices_->closeRequests(), QList<int>({id}), Timeout);
}

void TestRemindersEndToEnd::openRemindMe()
{
    const WindowId window = session_->showWindowFromTray(program_->processId());
    QVERIFY(window != 0);

    // A right click chooses the entry and opens the list's menu, where
    // "Remind Me..." is the third entry, after "Find..." and "Save Changes".
    session_->click(window, FirstEntry);
    session_->click(window, FirstEntry, 3);
    QTest::qWait(500);
    for (int entry = 0; entry < 3; ++entry)
        session_->key(QStringLiteral("Down"));
    session_->key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(windowOf(DialogCaption) != 0, Timeout);
}

void TestRemindersEndToEnd::remindMeFromTheListsMenu()
{
    start({});
    QVERIFY(!QTest::currentTestFailed());
    openRemindMe();
    QVERIFY(!QTest::currentTestFailed());

    // It offers tomorrow at nine, in the program's own time zone, and Enter
    // takes it.
    session_->key(QStringLiteral("Return"));
    const QDateTime tomorrowAtNine(QDate::currentDate().addDays(1), QTime(9, 0));
    QTRY_COMPARE_WITH_TIMEOUT(reminders(), Line(tomorrowAtNine, "[Anna] 2001/05/14"), Timeout);
    QCOMPARE(windowOf(DialogCaption), WindowId(0));
    QVERIFY(notices_->notices().isEmpty());
}

// Every day from yesterday, at the next whole minute some seconds away: told
// at once for yesterday's time, missed; closed, it moves on to today's, and
// is told again then; shown, it moves on to tomorrow's.
void TestRemindersEndToEnd::aRepeatingReminderFromTheDialogIsToldTwice()
{
    const QDateTime soon = QDateTime::currentDateTime().addSecs(20);
    const QDateTime today =
        QDateTime(soon.date(), QTime(soon.time().hour(), soon.time().minute())).addSecs(60);
    const QDateTime yesterday = today.addDays(-1);
    start({});
    QVERIFY(!QTest::currentTestFailed());
    openRemindMe();
    QVERIFY(!QTest::currentTestFailed());

    // The time as the user writes it, in the session's British way; then the
    // repeat, the next field, one step down from "Never".
    session_->type(yesterday.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    session_->key(QStringLiteral("Tab"));
    session_->key(QStringLiteral("Down"));
    session_->key(QStringLiteral("Return"));
    const QByteArray rule =
        "R/" + yesterday.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "/P1D\t";
    QTRY_COMPARE_WITH_TIMEOUT(reminders(), rule + Line(yesterday, "[Anna] 2001/05/14"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(notices_->notices().size(), 1, Timeout);

    notices_->close(notices_->notices().at(0).value("id").toInt(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(reminders(), rule + Line(today, "[Anna] 2001/05/14"), Timeout);
    QCOMPARE(notices_->notices().size(), 1);
    // Its own time is at most a minute and a half away.
    QTRY_COMPARE_WITH_TIMEOUT(notices_->notices().size(), 2, 90000 + Timeout);
    QVERIFY(QDateTime::currentDateTime() >= today);
    QCOMPARE(notices_->notices().at(1).value("summary").toString(),
             QStringLiteral("[Anna] 2001/05/14"));

    notices_->invoke(notices_->notices().at(1).value("id").toInt(), QStringLiteral("show"));
    QTRY_COMPARE_WITH_TIMEOUT(reminders(), rule + Line(today.addDays(1), "[Anna] 2001/05/14"),
                              Timeout);
}

// The tray icon's own message tells instead, and a click on it shows the card.
void TestRemindersEndToEnd::withoutANotificationServiceTheTrayTells()
{
    start(Line(QDateTime::currentDateTimeUtc().addSecs(-60), "[Anna] 2001/05/14"), false);
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY_WITH_TIMEOUT(trayMessage() != 0, Timeout);
    const QRect place = session_->geometry(trayMessage());
    session_->click(trayMessage(), {place.width() / 2, place.height() / 2});
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(program_->processId()) != 0, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(reminders(), QByteArray(""), Timeout);
}

// Started with the session before the panel's XEmbed tray, and with no
// notification service: no window while it waits, longer than a start by
// hand would; its icon in the tray once the tray is there, and the reminder
// that fell due meanwhile told then.
void TestRemindersEndToEnd::atLoginNoWindowUntilALateTrayThenWhatFellDueIsTold()
{
    QVERIFY(session_->writeCardFile(Cards));
    const QByteArray missed =
        Line(QDateTime::currentDateTimeUtc().addSecs(-60), "[Anna] 2001/05/14");
    WriteFileBytes(session_->reminderFile(), missed);
    program_ = session_->startProgram(ProgramUnderTest(), {}, {QStringLiteral("--at-login")});
    QVERIFY(program_->waitForStarted(Timeout));
    const qint64 pid = program_->processId();
    QTest::qWait(TrayHostDelayMs);
    // A program that ended meanwhile would show no window either, and its
    // icon would never come.
    QCOMPARE(program_->state(), QProcess::Running);
    QCOMPARE(session_->visibleWindows(pid), QList<WindowId>());
    QCOMPARE(reminders(), missed);

    QVERIFY(session_->startTrayHost());
    QTRY_VERIFY_WITH_TIMEOUT(session_->trayIconOf(pid) != 0, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(trayMessage() != 0, Timeout);
    QCOMPARE(session_->reminderWindow(pid), WindowId(0));
    const QRect place = session_->geometry(trayMessage());
    session_->click(trayMessage(), {place.width() / 2, place.height() / 2});
    QTRY_VERIFY_WITH_TIMEOUT(session_->reminderWindow(pid) != 0, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(reminders(), QByteArray(""), Timeout);
    QCOMPARE(program_->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestRemindersEndToEnd)
#include "tst_reminders_e2e.moc"
