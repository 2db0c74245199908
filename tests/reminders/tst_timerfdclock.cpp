#include "reminders/TimerFdClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// The system's wall clock and its one wake-up. Setting the clock itself is
// left alone: it would change the machine's time for everyone.
class TestTimerFdClock final : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTimeOfDay()
    {
        TimerFdClock clock;
        const auto now = std::chrono::system_clock::now();
        QVERIFY(clock.now() <= now);
        QVERIFY(clock.now() > now - 2s);
    }

    void wakesAtTheTimeAskedFor()
    {
        TimerFdClock clock;
        QSignalSpy woke(&clock, &WallClock::woke);
        const DueTime at = clock.now() + 1s;
        clock.wakeAt(at);
        QVERIFY(woke.wait(3000));
        QVERIFY(clock.now() >= at);
        // Once: the wake-up is spent.
        QVERIFY(!woke.wait(1200));
        QCOMPARE(woke.size(), 1);
    }

    void aTimePastWakesAtOnce()
    {
        TimerFdClock clock;
        QSignalSpy woke(&clock, &WallClock::woke);
        clock.wakeAt(DueTime(std::chrono::seconds(0)));
        QVERIFY(woke.wait(1000));
    }

    void aNewTimeReplacesTheOldAndNoneWakesNothing()
    {
        TimerFdClock clock;
        QSignalSpy woke(&clock, &WallClock::woke);
        clock.wakeAt(clock.now() + 1s);
        clock.wakeAt(clock.now() + 1h);
        QVERIFY(!woke.wait(2000));
        clock.wakeAt(clock.now() - 1s);
        clock.wakeAt(std::nullopt);
        QVERIFY(!woke.wait(500));
    }
};

QTEST_GUILESS_MAIN(TestTimerFdClock)
#include "tst_timerfdclock.moc"
