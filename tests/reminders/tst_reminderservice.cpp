/*
 * Runs ReminderService through its whole round: it reads the reminder file, asks the clock for one
 * wake-up, tells what is due through the desktop or else the tray, and rewrites the file as
 * answers come back. The tests move the clock by hand and check the wake-up asked for, so real
 * time passes only where a change from outside has to be noticed. init prepares the cards and both
 * notifiers; each test then calls start with its own lines and time, because what happens at the
 * start is part of what is checked.
 */
#include "platform/io/InOutError.h"
#include "reminders/ReminderService.h"
#include "store/CardStore.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/reminders/FakeNotifier.h"
#include "tests/reminders/SetClock.h"
#include "tests/store/CardFolder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <memory>

using namespace std::chrono_literals;

// The reminder service with a clock the test sets, notices the test reads and
// acts on, and the real card and reminder files.
namespace
{

// 2026-12-16T08:00:00Z
constexpr DueTime T0{std::chrono::seconds(1797408000)};
// Another program's change is seen within this.
constexpr int PickUpMs = 2000;

const QByteArray Anna = "[Anna] 2001/05/14";
const QByteArray Bob = "[Bob] 2001/05/15";
const QByteArray Cleo = "[Cleo] 2001/05/16";

// The reminder file's line for a card.
QByteArray Line(const char* time, const QByteArray& header)
{
    // A single reminder is its UTC time, a tab, the card's header and CR LF. A repeating one has
    // its rule and another tab in front, which the tests put before this line.
    return QByteArray(time) + '\t' + header + "\r\n";
}

} // namespace

class TestReminderService final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dueReminderIsToldAtItsTime_data();
    void dueReminderIsToldAtItsTime();
    void missedRemindersAreToldAtStartOldestFirst();
    void actionsEndOrMoveTheReminder_data();
    void actionsEndOrMoveTheReminder();
    void oneWakeUpForTheNextDueTimeNoneWhenNothingWaits();
    void deletedCardTakesItsReminderAndUndoGivesItBack();
    void anotherProgramsLinesArePickedUp();
    void settingTheClockLooksAgain();
    void trayTellsWithoutTheDesktop_data();
    void trayTellsWithoutTheDesktop();
    void nothingToTellWithLeavesTheReminderDue();
    void aReminderSetAnewWhileToldStays();
    void anotherProgramsNewReminderOutlivesANoticeClosedBeforeTheFileIsRead();
    void repeatingReminderMovesOnInsteadOfEnding_data();
    void repeatingReminderMovesOnInsteadOfEnding();
    void snoozeTellsThisTimeAgainAndTheNextAtItsOwn();
    void timesMissedWhileOffAreToldOnce();
    void snoozeOfTimesMissedDaysAgoWaitsTenMinutes();
    void aWayToTellComingLaterTellsWhatIsDue();
    void fileErrorsAreSignalledNotThrown();

private:
    // Starts the service with the reminder file holding these bytes (none
    // when null) and the clock at now.
    void start(const QByteArray& reminders, DueTime now = T0);
    QByteArray reminderBytes() const;
    QString reminderPath() const;

    std::unique_ptr<CardFolder> folder_;
    std::unique_ptr<CardStore> store_;
    std::unique_ptr<SetClock> clock_;
    // The two ways to tell, in order of preference: the tray takes over when the desktop has no
    // service or refuses a notice.
    std::unique_ptr<FakeNotifier> desktop_;
    std::unique_ptr<FakeNotifier> tray_;
    std::unique_ptr<ReminderService> service_;
    std::unique_ptr<QSignalSpy> shown_;
    // The codes of the errors the service told.
    QList<int> failed_;
};

void TestReminderService::initTestCase()
{
    // A time zone with daylight saving; T0 is 09:00 there.
    qputenv("TZ", "Europe/Berlin");
    // The file's due times are UTC but the start of a rule is local time. With the zone fixed the
    // two fit together: a rule at 09:00 has its December times at 08:00Z.
    tzset();
}

void TestReminderService::init()
{
    folder_ = std::make_unique<CardFolder>();
    // Anna's card has four lines, one more than a notice shows. Bob's holds a byte that is an
    // accented letter in Latin-1, and markup characters, for the check on how text reaches a
    // notice.
    folder_->write(Lines({" ", Anna.constData(), "Dentist at nine", "Bring the card", "Third line",
                          "Fourth line", Bob.constData(), "caf\xe9 & <b>", Cleo.constData(), "x"}));
    store_ = std::make_unique<CardStore>(folder_->data());
    // Opened before any service exists, since the service reads the cards' lines through this
    // store.
    store_->OpenCardFile([](const std::string&) {});
    desktop_ = std::make_unique<FakeNotifier>();
    tray_ = std::make_unique<FakeNotifier>();
}

void TestReminderService::cleanup()
{
    // The spy and the service go first; the service refers to both notifiers and the clock and
    // reads through the store, so those have to outlast it.
    shown_.reset();
    failed_.clear();
    service_.reset();
    tray_.reset();
    desktop_.reset();
    clock_.reset();
    store_.reset();
    folder_.reset();
}

QString TestReminderService::reminderPath() const
{
    return folder_->programFolder() + QStringLiteral("/reminders.txt");
}

QByteArray TestReminderService::reminderBytes() const
{
    // A missing file reads as empty, so tests can compare the content without first asking whether
    // the service has written anything.
    return QFile::exists(reminderPath()) ? FileBytes(reminderPath()) : QByteArray();
}

void TestReminderService::start(const QByteArray& reminders, DueTime now)
{
    // start({}) passes a null array and leaves the file missing, while an empty array that is not
    // null would create an empty file.
    if (!reminders.isNull())
        WriteFileBytes(reminderPath(), reminders);
    clock_ = std::make_unique<SetClock>(now);
    // Hands a card's lines over in the file's order. It looks store_ up at each call, so the store
    // has to live as long as the service.
    const auto readBody = [this](const std::string& header) {
        std::vector<std::string> lines;
        store_->ReadCardBody(
            header, [] {}, [&](const std::string& line) { lines.push_back(line); });
        return lines;
    };
    service_ = std::make_unique<ReminderService>(folder_->cardPath().toStdString(), *clock_,
                                                 *desktop_, *tray_, readBody);
    // Spy and error list are connected before start, so signals sent while the service starts are
    // caught too; fileErrorsAreSignalledNotThrown counts on that.
    shown_ = std::make_unique<QSignalSpy>(service_.get(), &ReminderService::showCard);
    connect(service_.get(), &ReminderService::failed, this,
            [this](const InOutError& error) { failed_ << error.code(); });
    service_->start();
}

void TestReminderService::dueReminderIsToldAtItsTime_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");

    QTest::newRow("the first three lines")
        << Anna << QStringLiteral("[Anna] 2001/05/14")
        << QStringLiteral("Dentist at nine\nBring the card\nThird line");
    // The single byte in the card file has to come out as one Unicode character, and the ampersand
    // and the tag have to stay as typed.
    QTest::newRow("text as the window shows it, never as markup")
        << Bob << QStringLiteral("[Bob] 2001/05/15") << QStringLiteral("caf\u00e9 & <b>");
}

void TestReminderService::dueReminderIsToldAtItsTime()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    const QByteArray file = Line("2026-12-16T08:00:00Z", header);
    start(file, T0 - 1min);
    QVERIFY(desktop_->notices().isEmpty());
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0));

    // A second early the wake-up is not reached and nothing is told. At T0 itself it fires, so a
    // reminder is due at its exact time and not only after it.
    clock_->passTo(T0 - 1s);
    QVERIFY(desktop_->notices().isEmpty());
    clock_->passTo(T0);
    QCOMPARE(desktop_->notices().size(), 1);
    QCOMPARE(desktop_->notices().front().summary, summary);
    QCOMPARE(desktop_->notices().front().body, body);
    QVERIFY(tray_->notices().isEmpty());
    // Told once, and nothing else waits; the reminder stays until the user acts.
    QCOMPARE(clock_->wakeUp(), std::nullopt);
    // An hour later the notice is neither repeated nor its line dropped from the file, since no
    // answer has come.
    clock_->passTo(T0 + 1h);
    QCOMPARE(desktop_->notices().size(), 1);
    QCOMPARE(reminderBytes(), file);
}

void TestReminderService::missedRemindersAreToldAtStartOldestFirst()
{
    // Now is 08:00Z. The file lists 07:00, 09:00, 06:00 and 08:00, so three are due and told by
    // time: Bob, Cleo, Dan. Anna's at 09:00 is left for the wake-up, and the damaged line does not
    // stop the lines after it from being read.
    start("damaged\r\n" + Line("2026-12-16T07:00:00Z", Cleo) + Line("2026-12-16T09:00:00Z", Anna) +
          Line("2026-12-16T06:00:00Z", Bob) + Line("2026-12-16T08:00:00Z", "[Dan] 1"));
    QCOMPARE(desktop_->summaries(),
             QStringList(
                 {QString::fromLatin1(Bob), QString::fromLatin1(Cleo), QStringLiteral("[Dan] 1")}));
    // A card the file does not hold is told by its header.
    QCOMPARE(desktop_->notices().back().body, QString());
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 1h));
}

void TestReminderService::actionsEndOrMoveTheReminder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("showsCard");
    QTest::addColumn<QByteArray>("left");

    // The damaged line has to come through the rewrite byte for byte: an answer touches only the
    // line of the card it is about.
    const QByteArray others = "damaged\r\n" + Line("2026-12-17T08:00:00Z", Bob);
    QTest::newRow("Show") << QStringLiteral("show") << true << others;
    QTest::newRow("a click on the notice") << QStringLiteral("default") << true << others;
    QTest::newRow("closed without an action") << QString() << false << others;
    // Ten minutes after now, 08:00Z, is 08:10Z. The changed line keeps its place between the
    // damaged one and Bob's.
    QTest::newRow("Snooze") << QStringLiteral("snooze") << false
                            << "damaged\r\n" + Line("2026-12-16T08:10:00Z", Anna) +
                                   Line("2026-12-17T08:00:00Z", Bob);
}

void TestReminderService::actionsEndOrMoveTheReminder()
{
    QFETCH(QString, action);
    QFETCH(bool, showsCard);
    QFETCH(QByteArray, left);
    start("damaged\r\n" + Line("2026-12-16T08:00:00Z", Anna) + Line("2026-12-17T08:00:00Z", Bob));
    QCOMPARE(desktop_->summaries(), QStringList{QString::fromLatin1(Anna)});

    // The row without an action stands for a notice the user closed.
    if (action.isEmpty())
        desktop_->close(0);
    else
        desktop_->act(0, action);
    QCOMPARE(reminderBytes(), left);
    QCOMPARE(shown_->size(), showsCard ? 1 : 0);
    if (showsCard)
        QCOMPARE(shown_->front().front().value<std::string>(), Anna.toStdString());
    // A notice's end comes once: what the service says after it changes nothing.
    desktop_->close(0);
    QCOMPARE(reminderBytes(), left);

    if (action != QStringLiteral("snooze")) {
        // With Anna's reminder ended, Bob's on the next day is the one to wait for.
        QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 24h));
        return;
    }
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 10min));
    clock_->passTo(T0 + 10min);
    // The list holds the first notice and the one told again after the snooze.
    QCOMPARE(desktop_->summaries(), QStringList(2, QString::fromLatin1(Anna)));
}

void TestReminderService::oneWakeUpForTheNextDueTimeNoneWhenNothingWaits()
{
    start({});
    service_->setReminder(Anna.toStdString(), Once(T0 + 2h));
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 2h));
    service_->setReminder(Bob.toStdString(), Once(T0 + 1h));
    // The sooner time takes the place of the wake-up already asked for, as the clock holds one at
    // a time.
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 1h));
    // The file keeps the order in which the reminders were set, not the order of their times.
    QCOMPARE(reminderBytes(),
             Line("2026-12-16T10:00:00Z", Anna) + Line("2026-12-16T09:00:00Z", Bob));
    QCOMPARE(service_->reminderOf(Bob.toStdString()), std::optional<Schedule>(Once(T0 + 1h)));

    service_->removeReminder(Bob.toStdString());
    // With the sooner reminder gone, the wake-up has to go back to the one still waiting.
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 2h));
    service_->removeReminder(Anna.toStdString());
    QCOMPARE(clock_->wakeUp(), std::nullopt);
    QCOMPARE(reminderBytes(), QByteArray(""));
    // A time already past is told at once.
    service_->setReminder(Cleo.toStdString(), Once(T0 - 1h));
    QCOMPARE(desktop_->summaries(), QStringList{QString::fromLatin1(Cleo)});
    QVERIFY(failed_.isEmpty());
}

void TestReminderService::deletedCardTakesItsReminderAndUndoGivesItBack()
{
    const QByteArray bob = Line("2026-12-16T10:00:00Z", Bob);
    // A repeating line: the rule with its local start, the next due time in UTC, then the header.
    // 10:00 in Berlin is 09:00Z in December, one hour after T0.
    const QByteArray anna = "R/2026-12-16T10:00:00/P1Y\t2026-12-16T09:00:00Z\t" + Anna + "\r\n";
    start("damaged\r\n" + anna + bob);
    // Takes the reminder away and returns a function that puts it back. The function is empty when
    // the card had no reminder, which a caller has to check before calling it.
    const DeletedCardKeeper::GiveBack annaBack = service_->cardsDeleted(Anna.toStdString());
    QVERIFY(annaBack);
    // A card without a reminder leaves nothing to give back.
    QVERIFY(!service_->cardsDeleted(Cleo.toStdString()));
    QCOMPARE(reminderBytes(), "damaged\r\n" + bob);
    QCOMPARE(service_->reminderOf(Anna.toStdString()), std::nullopt);
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 2h));

    // Its time passes while the card is gone: nothing is told.
    clock_->passTo(T0 + 90min);
    QVERIFY(desktop_->notices().isEmpty());
    // Back with the card, rule and all, and told at once, since its time has passed.
    annaBack();
    // The line returns whole, but at the end of the file, behind Bob's.
    QCOMPARE(reminderBytes(), "damaged\r\n" + bob + anna);
    QCOMPARE(desktop_->summaries(), QStringList{QString::fromLatin1(Anna)});
    QVERIFY(failed_.isEmpty());
}

void TestReminderService::anotherProgramsLinesArePickedUp()
{
    // There is no reminder file at this point, so the service also has to notice one that appears
    // later.
    start({});
    WriteFileBytes(reminderPath(), Line("2026-12-16T08:00:00Z", Anna));
    QTRY_COMPARE_WITH_TIMEOUT(desktop_->summaries(), QStringList{QString::fromLatin1(Anna)},
                              PickUpMs);

    const QByteArray both = Line("2026-12-16T08:00:00Z", Anna) + Line("2026-12-16T09:00:00Z", Bob);
    // The new content is written under another name and renamed into place, so the path leads to a
    // different file afterwards. The service has to follow the path and not the file it first saw.
    WriteFileBytes(reminderPath() + QStringLiteral(".sync"), both);
    QVERIFY(QFile::remove(reminderPath()));
    QVERIFY(QFile::rename(reminderPath() + QStringLiteral(".sync"), reminderPath()));
    // The wake-up for Bob's 09:00Z shows that the new file has been read; only then does the count
    // of notices below mean anything.
    QTRY_COMPARE_WITH_TIMEOUT(clock_->wakeUp(), std::optional<DueTime>(T0 + 1h), PickUpMs);
    // Anna's notice is still up: it is not told twice.
    QCOMPARE(desktop_->notices().size(), 1);
    desktop_->close(0);
    QCOMPARE(reminderBytes(), Line("2026-12-16T09:00:00Z", Bob));
}

void TestReminderService::settingTheClockLooksAgain()
{
    start(Line("2026-12-16T09:00:00Z", Anna), T0);
    // Setting the clock fires the waiting wake-up although its time has not come. The service has
    // to compare with the clock again, tell nothing, and ask for the same wake-up anew, because
    // the first one is used up.
    clock_->setTo(T0 - 24h);
    QVERIFY(desktop_->notices().isEmpty());
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 1h));
    // A jump forward past 09:00Z makes the reminder due at once.
    clock_->setTo(T0 + 24h);
    QCOMPARE(desktop_->summaries(), QStringList{QString::fromLatin1(Anna)});
}

void TestReminderService::trayTellsWithoutTheDesktop_data()
{
    QTest::addColumn<bool>("serviceThere");
    QTest::newRow("no notification service") << false;
    QTest::newRow("the service refused the notice") << true;
}

void TestReminderService::trayTellsWithoutTheDesktop()
{
    QFETCH(bool, serviceThere);
    // Set before start, because the service tells what is due as soon as it starts.
    desktop_->setAvailable(serviceThere);
    start(Line("2026-12-16T08:00:00Z", Anna) + Line("2026-12-16T08:00:00Z", Bob));
    if (serviceThere) {
        QCOMPARE(desktop_->notices().size(), 2);
        // Each refusal names its own notice, and the tray takes over just that one.
        desktop_->fail(0);
        desktop_->fail(1);
    }
    QCOMPARE(tray_->summaries(),
             QStringList({QString::fromLatin1(Anna), QString::fromLatin1(Bob)}));
    QCOMPARE(tray_->notices().front().body,
             QStringLiteral("Dentist at nine\nBring the card\nThird line"));
    // An answer from the tray counts like one from the desktop: Bob's card is shown and only his
    // line goes.
    tray_->act(1, QStringLiteral("show"));
    QCOMPARE(shown_->size(), 1);
    QCOMPARE(shown_->front().front().value<std::string>(), Bob.toStdString());
    QCOMPARE(reminderBytes(), Line("2026-12-16T08:00:00Z", Anna));
}

void TestReminderService::nothingToTellWithLeavesTheReminderDue()
{
    desktop_->setAvailable(false);
    tray_->setAvailable(false);
    const QByteArray anna = Line("2026-12-16T08:00:00Z", Anna);
    start(anna);
    QVERIFY(desktop_->notices().isEmpty());
    QVERIFY(tray_->notices().isEmpty());
    QCOMPARE(reminderBytes(), anna);
    // Told at the next look once something can tell it.
    desktop_->setAvailable(true);
    // Changing the flag announces nothing, so the service needs another reason to look. Setting
    // Bob's reminder is one, and as it is not due for an hour, only Anna's is told.
    service_->setReminder(Bob.toStdString(), Once(T0 + 1h));
    QCOMPARE(desktop_->summaries(), QStringList{QString::fromLatin1(Anna)});
}

void TestReminderService::aReminderSetAnewWhileToldStays()
{
    start(Line("2026-12-16T08:00:00Z", Anna));
    QCOMPARE(desktop_->notices().size(), 1);
    // The notice that is up was for today's time, and the card's reminder is now tomorrow's.
    // Closing the notice may end only the time it was told for.
    service_->setReminder(Anna.toStdString(), Once(T0 + 24h));
    desktop_->close(0);
    QCOMPARE(reminderBytes(), Line("2026-12-17T08:00:00Z", Anna));
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 24h));
}

void TestReminderService::fileErrorsAreSignalledNotThrown()
{
    const QByteArray cards = folder_->bytes();
    // A folder in the file's place makes both reading and writing fail without touching
    // permissions, which would not stop a user with full rights.
    QVERIFY(QDir().mkdir(reminderPath()));
    start({});
    QCOMPARE(failed_, QList<int>{InOutError::AccessDenied});
    service_->setReminder(Anna.toStdString(), Once(T0));
    // The first error came from reading at the start, the second from setting the reminder.
    QCOMPARE(failed_.size(), 2);
    // T0 is now, so a reminder taken in would have been told at once; one that could not be saved
    // is not.
    QVERIFY(desktop_->notices().isEmpty());
    QCOMPARE(folder_->bytes(), cards);
}

void TestReminderService::anotherProgramsNewReminderOutlivesANoticeClosedBeforeTheFileIsRead()
{
    start(Line("2026-12-16T08:00:00Z", Anna) + Line("2026-12-16T09:00:00Z", Bob));
    QCOMPARE(desktop_->notices().size(), 1);
    // Another program sets Anna's reminder anew; the notice is closed before
    // the service has seen the change.
    const QByteArray anew = Line("2026-12-24T08:00:00Z", Anna) + Line("2026-12-16T09:00:00Z", Bob);
    WriteFileBytes(reminderPath(), anew);
    // The event loop does not run between the write and this close, so no event about the changed
    // file has been handled. The service has to go by the file as it is now, or it would drop or
    // overwrite the new line.
    desktop_->close(0);
    QCOMPARE(reminderBytes(), anew);
    // 24 December is 8 days after T0: the service has also taken the new time over instead of
    // keeping the one it knew.
    QCOMPARE(service_->reminderOf(Anna.toStdString()), std::optional<Schedule>(Once(T0 + 8 * 24h)));
}

void TestReminderService::repeatingReminderMovesOnInsteadOfEnding_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("showsCard");

    // Snooze is not in this table because it sets another time than the rule's next one; the tests
    // after this cover it.
    QTest::newRow("Show") << QStringLiteral("show") << true;
    QTest::newRow("a click on the notice") << QStringLiteral("default") << true;
    QTest::newRow("closed without an action") << QString() << false;
}

void TestReminderService::repeatingReminderMovesOnInsteadOfEnding()
{
    QFETCH(QString, action);
    QFETCH(bool, showsCard);
    // Every day from 09:00 local time, which is 08:00Z, so the first time is due right at the
    // start.
    const QByteArray rule = "R/2026-12-16T09:00:00/P1D\t";
    start(rule + Line("2026-12-16T08:00:00Z", Anna));
    QCOMPARE(desktop_->summaries(), QStringList{QString::fromLatin1(Anna)});

    if (action.isEmpty())
        desktop_->close(0);
    else
        desktop_->act(0, action);
    // The rule with its start stays as written; only the next due time moves on by a day.
    QCOMPARE(reminderBytes(), rule + Line("2026-12-17T08:00:00Z", Anna));
    QCOMPARE(shown_->size(), showsCard ? 1 : 0);
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 24h));
    clock_->passTo(T0 + 24h);
    QCOMPARE(desktop_->notices().size(), 2);
}

void TestReminderService::snoozeTellsThisTimeAgainAndTheNextAtItsOwn()
{
    const QByteArray rule = "R/2026-12-15T09:00:00/P1D\t";
    // Yesterday's time, missed; today's comes in five minutes.
    start(rule + Line("2026-12-15T08:00:00Z", Anna), T0 - 5min);
    QCOMPARE(desktop_->notices().size(), 1);
    desktop_->act(0, QStringLiteral("snooze"));
    // Ten minutes from 07:55Z would be 08:05Z, but the rule's own next time, 08:00Z, comes sooner
    // and wins.
    QCOMPARE(reminderBytes(), rule + Line("2026-12-16T08:00:00Z", Anna));

    clock_->passTo(T0);
    QCOMPARE(desktop_->notices().size(), 2);
    desktop_->act(1, QStringLiteral("snooze"));
    // Now is 08:00Z and the rule's next time is a day off, so this time the ten minutes win. The
    // rule itself is not moved by the snooze.
    QCOMPARE(reminderBytes(), rule + Line("2026-12-16T08:10:00Z", Anna));
    clock_->passTo(T0 + 10min);
    QCOMPARE(desktop_->notices().size(), 3);
    // Shown after the snooze, it moves on to tomorrow's time, not to ten past.
    desktop_->act(2, QStringLiteral("show"));
    QCOMPARE(reminderBytes(), rule + Line("2026-12-17T08:00:00Z", Anna));
}

void TestReminderService::timesMissedWhileOffAreToldOnce()
{
    const QByteArray rule = "R/2026-12-01T09:00:00/P1D\t";
    // The first time told is from 1 December and now is 12:00Z on the 16th. All the times between
    // give one notice, not one each.
    start(rule + Line("2026-12-01T08:00:00Z", Anna), T0 + 4h);
    QCOMPARE(desktop_->summaries(), QStringList{QString::fromLatin1(Anna)});
    desktop_->close(0);
    // The reminder goes on to the first of the rule's times after now. Going on by a single day
    // would give the 2nd, long past, and tell it again.
    QCOMPARE(reminderBytes(), rule + Line("2026-12-17T08:00:00Z", Anna));
    QCOMPARE(desktop_->notices().size(), 1);
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 24h));
}

void TestReminderService::snoozeOfTimesMissedDaysAgoWaitsTenMinutes()
{
    const QByteArray rule = "R/2026-12-12T09:00:00/P1D\t";
    // Four days missed; the rule's times after the one told are all past.
    start(rule + Line("2026-12-12T08:00:00Z", Anna), T0 + 4h);
    QCOMPARE(desktop_->notices().size(), 1);
    desktop_->act(0, QStringLiteral("snooze"));
    // Now is 12:00Z, so ten minutes on is 12:10Z. The rule's time after the one told, 08:00Z on
    // the 13th, is sooner but already past; taking it would tell the reminder again at once.
    QCOMPARE(reminderBytes(), rule + Line("2026-12-16T12:10:00Z", Anna));
    QCOMPARE(desktop_->notices().size(), 1);
    QCOMPARE(clock_->wakeUp(), std::optional<DueTime>(T0 + 4h + 10min));
}

void TestReminderService::aWayToTellComingLaterTellsWhatIsDue()
{
    desktop_->setAvailable(false);
    tray_->setAvailable(false);
    start(Line("2026-12-16T07:00:00Z", Anna) + Line("2026-12-16T08:00:00Z", Bob), T0 + 1h);
    QVERIFY(desktop_->notices().isEmpty());
    tray_->setAvailable(true);
    // The signal is what makes the service look again; setAvailable alone changes only the flag.
    emit tray_->becameAvailable();
    QCOMPARE(tray_->summaries(),
             QStringList({QString::fromLatin1(Anna), QString::fromLatin1(Bob)}));
    // The desktop's notifications coming later take the tray's notices over:
    // on a D-Bus tray host, its messages go through that very service.
    desktop_->setAvailable(true);
    emit desktop_->becameAvailable();
    // The tray is asked to withdraw by the same keys it was given, so that no reminder is up in
    // two places.
    QCOMPARE(tray_->withdrawn(),
             QList<quint64>({tray_->notices().at(0).key, tray_->notices().at(1).key}));
    QCOMPARE(desktop_->summaries(),
             QStringList({QString::fromLatin1(Anna), QString::fromLatin1(Bob)}));
    // Answered there, the reminder ends; the tray's old message answers nothing.
    desktop_->close(0);
    // This is Bob's old tray message. It may neither end his reminder nor show his card, since the
    // desktop's notice is now the one that answers.
    tray_->act(1, QStringLiteral("show"));
    // Only Anna's line has gone, ended by the close on the desktop.
    QCOMPARE(reminderBytes(), Line("2026-12-16T08:00:00Z", Bob));
    QVERIFY(shown_->isEmpty());
    // Told once: a look again tells nothing more.
    emit desktop_->becameAvailable();
    QCOMPARE(desktop_->notices().size(), 2);
}

// No widget is used here, so a core application without a display is enough; it still runs the
// event loop that the polls for file changes need.
QTEST_GUILESS_MAIN(TestReminderService)
#include "tst_reminderservice.moc"
