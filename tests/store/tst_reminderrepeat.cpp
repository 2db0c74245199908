/*
 * Checks which moment NextOccurrence gives after a stated one, for schedules built by
 * RepeatingFrom with a daily, weekly, monthly or yearly repeat. The time zone is fixed before the
 * tests run, because a schedule keeps its start as local time while the rows are written in UTC.
 * Each row's text goes through Utc into a DueTime, and the answer comes back through UtcText to be
 * compared as text.
 */
#include "store/Reminder.h"

#include <QDateTime>
#include <QTest>

#include <ctime>

// The times a repeating reminder comes back, on the wall clock of a time zone
// with daylight saving.
namespace
{

// The Z that ends the text makes QDateTime read it as UTC, so the zone set in initTestCase has no
// effect here.
DueTime Utc(const char* text)
{
    return DueTime(std::chrono::seconds(
        QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch()));
}

// Hands the raw count over as seconds, so it relies on DueTime ticking in seconds.
QString UtcText(DueTime time)
{
    return QDateTime::fromSecsSinceEpoch(time.time_since_epoch().count(), Qt::UTC)
        .toString(Qt::ISODate);
}

} // namespace

class TestReminderRepeat final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Central European time: 09:00 is 08:00 UTC in winter, 07:00 in summer.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again, which must happen before a test converts to local
        // time.
        tzset();
    }

    void nextTimes_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("next");

        const auto row = [](const char* name, Repeat repeat, const char* first, const char* after,
                            const char* next) {
            // The repeat travels as an int and nextTimes casts it back; the values must follow the
            // order of the addColumn calls.
            QTest::newRow(name) << int(repeat) << QString::fromLatin1(first)
                                << QString::fromLatin1(after) << QString::fromLatin1(next);
        };
        row("daily 09:00 into summer time", Repeat::Daily, "2027-03-27T08:00:00Z",
            "2027-03-27T08:00:00Z", "2027-03-28T07:00:00Z");
        row("daily 09:00 out of summer time", Repeat::Daily, "2027-10-30T07:00:00Z",
            "2027-10-30T07:00:00Z", "2027-10-31T08:00:00Z");
        row("daily: before the first time, the first time", Repeat::Daily, "2027-03-27T08:00:00Z",
            "2027-03-01T00:00:00Z", "2027-03-27T08:00:00Z");
        row("daily: two weeks missed, the next one after now", Repeat::Daily,
            "2026-12-01T08:00:00Z", "2026-12-16T12:00:00Z", "2026-12-17T08:00:00Z");
        // On 28 March the clock jumps from 02:00 to 03:00 at 01:00 UTC, so the expected 01:30 UTC
        // reads 03:30 on the wall.
        row("daily 02:30, a time the change to summer skips", Repeat::Daily, "2027-03-27T01:30:00Z",
            "2027-03-27T01:30:00Z", "2027-03-28T01:30:00Z");
        // The shift to 03:30 must not stick: on the 29th it is 02:30 again, now 00:30 UTC.
        row("daily 02:30 after the skipped day", Repeat::Daily, "2027-03-27T01:30:00Z",
            "2027-03-28T01:30:00Z", "2027-03-29T00:30:00Z");
        row("weekly across the change", Repeat::Weekly, "2027-03-22T08:00:00Z",
            "2027-03-22T08:00:00Z", "2027-03-29T07:00:00Z");
        row("weekly, years later", Repeat::Weekly, "2020-01-06T08:00:00Z", "2027-03-23T00:00:00Z",
            "2027-03-29T07:00:00Z");
        row("monthly on the 31st: February's last day", Repeat::Monthly, "2027-01-31T08:00:00Z",
            "2027-01-31T08:00:00Z", "2027-02-28T08:00:00Z");
        // Counting from the previous answer, 28 February, would give 28 March; the day has to come
        // from the first time.
        row("monthly on the 31st: back to the 31st", Repeat::Monthly, "2027-01-31T08:00:00Z",
            "2027-02-28T08:00:00Z", "2027-03-31T07:00:00Z");
        row("monthly on the 31st: April's last day", Repeat::Monthly, "2027-01-31T08:00:00Z",
            "2027-03-31T07:00:00Z", "2027-04-30T07:00:00Z");
        row("monthly on the 31st: a leap February", Repeat::Monthly, "2027-12-31T08:00:00Z",
            "2028-01-31T08:00:00Z", "2028-02-29T08:00:00Z");
        row("monthly across the year's end", Repeat::Monthly, "2026-12-16T08:00:00Z",
            "2026-12-16T08:00:00Z", "2027-01-16T08:00:00Z");
        row("yearly on 29 February: the 28th in other years", Repeat::Yearly,
            "2024-02-29T08:00:00Z", "2024-02-29T08:00:00Z", "2025-02-28T08:00:00Z");
        row("yearly on 29 February: the 29th in the next leap year", Repeat::Yearly,
            "2024-02-29T08:00:00Z", "2027-03-01T00:00:00Z", "2028-02-29T08:00:00Z");
        // The bound is exclusive: a second early still gives 08:00:00, while rows whose after
        // equals first move on to the following time.
        row("yearly, a second before its time", Repeat::Yearly, "2026-12-16T08:00:00Z",
            "2027-12-16T07:59:59Z", "2027-12-16T08:00:00Z");
    }

    void nextTimes()
    {
        QFETCH(int, repeat);
        QFETCH(QString, first);
        QFETCH(QString, after);
        QFETCH(QString, next);

        const Schedule schedule =
            RepeatingFrom(Utc(first.toLatin1().constData()), static_cast<Repeat>(repeat));
        const std::optional<DueTime> found =
            NextOccurrence(schedule, Utc(after.toLatin1().constData()));
        // Leaves the test when there is no time, so the dereference below has a value.
        QVERIFY(found);
        QCOMPARE(UtcText(*found), next);
    }

    void onceHasNoNextTime()
    {
        QCOMPARE(NextOccurrence(Once(Utc("2026-12-16T08:00:00Z")), Utc("2026-12-16T08:00:00Z")),
                 std::nullopt);
    }

    void theRuleKeepsItsStartOnTheWallClock()
    {
        const Schedule schedule = RepeatingFrom(Utc("2027-01-31T08:00:00Z"), Repeat::Monthly);
        QCOMPARE(schedule.start, (LocalTime{2027, 1, 31, 9, 0, 0}));
        QCOMPARE(schedule.due, Utc("2027-01-31T08:00:00Z"));
    }
};

QTEST_GUILESS_MAIN(TestReminderRepeat)
#include "tst_reminderrepeat.moc"
