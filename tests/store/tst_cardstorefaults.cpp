#include "platform/io/InOutError.h"
#include "store/CardStore.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/store/CardFolder.h"

#include <QTest>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using L = QList<QByteArray>;

namespace
{

// Where a routine may stop short of its calls, so no test loops for ever.
constexpr long MostCalls = 500;

// What the routine hands out and leaves when nothing fails.
L CleanOutput(const QByteArray& initial, const Call& call)
{
    CardFolder folder;
    folder.write(initial);
    CardStore store(folder.data());
    OpenFirst(store, call);
    L out;
    Perform(store, call, out);
    return out;
}

// After a failure or a crash at call n: the file holds what it held before
// or the routine's whole result, a fresh store lists just that, and nothing
// is left beside the card file.
void CheckBeforeOrAfter(const QByteArray& bytes, const QByteArray& initial, const QByteArray& final,
                        long n)
{
    if (bytes != initial && bytes != final)
        QFAIL(qPrintable(QStringLiteral("call %1 left %2")
                             .arg(n)
                             .arg(QString::fromLatin1(bytes.toPercentEncoding()))));
}

void CheckLeftWhole(const CardFolder& folder, const QByteArray& initial, const QByteArray& final,
                    long n)
{
    const QByteArray after = folder.bytes();
    CheckBeforeOrAfter(after, initial, final, n);
    CardFolder same;
    same.write(after);
    QCOMPARE(folder.listedCards(), same.listedCards());
    QCOMPARE(folder.entries(),
             QStringList({QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
}

QByteArray Sample()
{
    return Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "c"});
}

} // namespace

class TestCardStoreFaults final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { FaultSeam::reset(); }

    // Each routine is run with its first, second, third ... file system call
    // failing, until it gets through. After every failure the file holds what
    // it held before or the routine's whole result, never anything between;
    // the same store then works; a fresh store lists what the file holds.
    void everySingleFailureLeavesTheFileWhole_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("err");
        QTest::addColumn<QByteArray>("final");

        const QByteArray sample = Sample();
        QTest::newRow("open: first start")
            << NoCardFile << Call::Open() << EIO << QByteArray(" \r\n");
        QTest::newRow("open: existing file") << sample << Call::Open() << EIO << sample;
        QTest::newRow("add") << sample << Call::Add("D", "4", {"d1", "d2"}) << EIO
                             << sample + Lines({"[D] 4", "d1", "d2"});
        QTest::newRow("add: disk full") << sample << Call::Add("D", "4", {"d1", "d2"}) << ENOSPC
                                        << sample + Lines({"[D] 4", "d1", "d2"});
        QTest::newRow("add: after a line without its end")
            << QByteArray("[A] 1\r\na") << Call::Add("D", "4", {"d"}) << EIO
            << QByteArray("[A] 1\r\na\r\n[D] 4\r\nd\r\n");
        QTest::newRow("read") << sample << Call::Read("[B] 2") << EIO << sample;
        QTest::newRow("delete") << sample << Call::Delete("[B] 2") << EIO
                                << Lines({"[A] 1", "a1", "a2", "[C] 3", "c"});
        QTest::newRow("delete: disk full")
            << sample << Call::Delete("[A] 1") << ENOSPC << Lines({"[B] 2", "b", "[C] 3", "c"});
        QTest::newRow("restore") << Lines({"[A] 1", "a1", "a2", "[C] 3", "c"})
                                 << Call::Restore({{1, {"[B] 2", "b"}}}) << EIO
                                 << Lines({"[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "c"});
        QTest::newRow("restore: disk full, identical headers")
            << Lines({"[B] 2", "b"}) << Call::Restore({{0, {"[A] 1", "x"}}, {2, {"[A] 1", "y"}}})
            << ENOSPC << Lines({"[A] 1", "x", "[B] 2", "b", "[A] 1", "y"});
        QTest::newRow("save") << sample << Call::Save(1, "[B] 2", {"x", "y"}) << EIO
                              << Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "x", "y", "[C] 3", "c"});
        QTest::newRow("save: disk full")
            << sample << Call::Save(2, "[C] 3", {"x"}) << ENOSPC
            << Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "x"});
    }

    void everySingleFailureLeavesTheFileWhole()
    {
        QFETCH(QByteArray, initial);
        QFETCH(Call, call);
        QFETCH(int, err);
        QFETCH(QByteArray, final);

        const L cleanOutput = CleanOutput(initial, call);
        for (long n = 1;; ++n) {
            QVERIFY2(n < MostCalls, "the routine never got through");
            CardFolder folder;
            folder.write(initial);
            {
                CardStore store(folder.data());
                OpenFirst(store, call);
                L out;

                FaultSeam::failAt(n, err);
                const int code = CodeOfPerforming(store, call, out);
                FaultSeam::reset();
                if (code == 0) {
                    QCOMPARE(out, cleanOutput);
                    QCOMPARE(folder.bytes(), final);
                    return;
                }
                QCOMPARE(code, InOutError::codeForErrno(err));
                // What was handed out before the failure is a true beginning
                // of the whole output; a header or removal is only ever
                // handed out once it is on disk.
                QCOMPARE(out, cleanOutput.mid(0, out.size()));
                const QByteArray after = folder.bytes();
                CheckBeforeOrAfter(after, initial, final, n);
                if (QTest::currentTestFailed())
                    return;

                // Cards put back twice would be in the file twice: a restore
                // is tried again only when its failure left the file as it was.
                if (call.routine != Call::Routine::Restore || after == initial) {
                    L retried;
                    QCOMPARE(CodeOfPerforming(store, call, retried), 0);
                    QCOMPARE(folder.bytes(), final);
                    if (after == initial)
                        QCOMPARE(retried, cleanOutput);
                }
            }
            CheckLeftWhole(folder, initial, final, n);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The same with the process ended on the spot at call n, as a power cut
    // or a kill would end it; a later start finds the file whole.
    void everyCrashLeavesTheFileWhole_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("final");

        const QByteArray sample = Sample();
        QTest::newRow("open: first start") << NoCardFile << Call::Open() << QByteArray(" \r\n");
        QTest::newRow("add") << sample << Call::Add("D", "4", {"d1", "d2"})
                             << sample + Lines({"[D] 4", "d1", "d2"});
        QTest::newRow("add: after a line without its end")
            << QByteArray("[A] 1\r\na") << Call::Add("D", "4", {"d"})
            << QByteArray("[A] 1\r\na\r\n[D] 4\r\nd\r\n");
        QTest::newRow("delete") << sample << Call::Delete("[B] 2")
                                << Lines({"[A] 1", "a1", "a2", "[C] 3", "c"});
        QTest::newRow("restore") << Lines({"[A] 1", "a1", "a2", "[C] 3", "c"})
                                 << Call::Restore({{1, {"[B] 2", "b"}}})
                                 << Lines({"[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "c"});
        QTest::newRow("save") << sample << Call::Save(1, "[B] 2", {"x", "y"})
                              << Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "x", "y", "[C] 3", "c"});
    }

    void everyCrashLeavesTheFileWhole()
    {
        QFETCH(QByteArray, initial);
        QFETCH(Call, call);
        QFETCH(QByteArray, final);

        for (long n = 1;; ++n) {
            QVERIFY2(n < MostCalls, "the routine never got through");
            CardFolder folder;
            folder.write(initial);
            const int exitStatus = StatusOfCallEndedAt(folder.data(), call, n);
            QVERIFY(exitStatus == 0 || exitStatus == FaultSeam::ExitStatus);
            CheckLeftWhole(folder, initial, final, n);
            if (QTest::currentTestFailed())
                return;
            if (exitStatus == 0) {
                QCOMPARE(folder.bytes(), final);
                return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCardStoreFaults)
#include "tst_cardstorefaults.moc"
