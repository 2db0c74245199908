#include "CardFolder.h"
#include "CardStore.h"
#include "ErrorCode.h"
#include "FaultSeam.h"
#include "InOutError.h"

#include <QTest>

#include <cerrno>

using L = QList<QByteArray>;

namespace
{

// Where a routine may stop short of its calls, so no test loops for ever.
constexpr long kMostCalls = 500;

int CodeOfPerforming(CardStore& store, const Call& call, L& out)
{
    return CodeOf([&] { Perform(store, call, out); });
}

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

        const QByteArray sample = Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "c"});
        QTest::newRow("open: first start")
            << QByteArray() << Call::Open() << EIO << QByteArray(" \r\n");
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
    }

    void everySingleFailureLeavesTheFileWhole()
    {
        QFETCH(QByteArray, initial);
        QFETCH(Call, call);
        QFETCH(int, err);
        QFETCH(QByteArray, final);

        const L cleanOutput = CleanOutput(initial, call);
        for (long n = 1;; ++n) {
            QVERIFY2(n < kMostCalls, "the routine never got through");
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
                if (after != initial && after != final)
                    QFAIL(qPrintable(
                        QString("call %1 left %2").arg(n).arg(after.toPercentEncoding())));

                L retried;
                QCOMPARE(CodeOfPerforming(store, call, retried), 0);
                QCOMPARE(folder.bytes(), final);
                if (after == initial)
                    QCOMPARE(retried, cleanOutput);
            }
            CardFolder clean;
            clean.write(final);
            QCOMPARE(folder.listedCards(), clean.listedCards());
            QCOMPARE(folder.entries(), QStringList({"cards.txt", "cards.txt.lock"}));
        }
    }
};

QTEST_GUILESS_MAIN(TestCardStoreFaults)
#include "tst_cardstorefaults.moc"
