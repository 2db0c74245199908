/*
 * Raises real signals in the test's own process and checks that QuitOnSignals turns them into an
 * orderly end of the running event loop, with code 0. Arrived() tells afterwards that a signal
 * came, and the object's end brings back the handler that was set before it.
 */
#include "shell/QuitOnSignals.h"
#include "tests/shell/GuardedLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

namespace
{

// Written in a signal handler, for which volatile std::sig_atomic_t is a type the language allows.
volatile std::sig_atomic_t handledByOthers = 0;

void CountSignal(int)
{
    handledByOthers = handledByOthers + 1;
}

// Runs loop with signalNumber raised from inside it.
int RunWithSignal(const std::function<int()>& loop, int signalNumber)
{
    // The zero timer fires from the event loop, so the signal cannot come before the loop runs.
    QTimer::singleShot(0, [signalNumber] { raise(signalNumber); });
    return RunGuardedLoop(loop);
}

} // namespace

class TestQuitOnSignals final : public QObject
{
    Q_OBJECT
private slots:
    void signalEndsEventLoop_data();
    void signalEndsEventLoop();
    void signalInNestedLoopIsRemembered();
    void previousHandlerComesBack();
};

void TestQuitOnSignals::signalEndsEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestQuitOnSignals::signalEndsEventLoop()
{
    QFETCH(int, signalNumber);
    const QuitOnSignals quitOnSignals({SIGTERM, SIGINT, SIGHUP});
    QVERIFY(!quitOnSignals.Arrived());

    QCOMPARE(RunWithSignal([] { return QCoreApplication::exec(); }, signalNumber), 0);
    QVERIFY(quitOnSignals.Arrived());
}

void TestQuitOnSignals::signalInNestedLoopIsRemembered()
{
    const QuitOnSignals quitOnSignals({SIGTERM});
    QEventLoop nested;
    QCOMPARE(RunWithSignal([&] { return nested.exec(); }, SIGTERM), 0);
    QVERIFY(quitOnSignals.Arrived());
}

void TestQuitOnSignals::previousHandlerComesBack()
{
    struct sigaction counting {
    };
    counting.sa_handler = CountSignal;
    sigemptyset(&counting.sa_mask);
    struct sigaction original {
    };
    QCOMPARE(sigaction(SIGHUP, &counting, &original), 0);
    handledByOthers = 0;
    {
        // The inner scope ends the object's life between the two raises: the first leaves the
        // count at 0, the second reaches CountSignal again and makes it 1.
        const QuitOnSignals quitOnSignals({SIGHUP});
        raise(SIGHUP);
        QCOMPARE(int(handledByOthers), 0);
    }
    raise(SIGHUP);
    QCOMPARE(int(handledByOthers), 1);
    sigaction(SIGHUP, &original, nullptr);
}

QTEST_GUILESS_MAIN(TestQuitOnSignals)
#include "tst_quitonsignals.moc"
