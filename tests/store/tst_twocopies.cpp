/*
 * Runs the store program as separate processes to check that one card file serves one copy at a
 * time. A first copy is started in its hold mode on a fresh folder, then a second is started on
 * the same folder, either while the first still holds the file or after it has ended. The second
 * copy's ending and the bytes left in the folder decide the result.
 */
#include "tests/store/CardFolder.h"
#include "tests/store/StoreProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Both tests compare against these bytes: a refused copy must leave exactly them, and a successful
// add must put its card after them.
const QByteArray Initial = Lines({" ", "[A] 1", "a"});

// Another copy of the program.
enum class Copy { SameExecutable, OtherName };

} // namespace

class TestTwoCopies final : public QObject
{
    Q_OBJECT

private:
    // Deletes the copied program with the directory when the test object goes, so otherName_ is
    // valid just as long.
    QTemporaryDir programs_;
    QString otherName_;

    QString program(Copy copy) const
    {
        return copy == Copy::OtherName ? otherName_ : StoreProcess::builtProgram();
    }

    // A card file, and a first copy that has opened it and keeps it.
    static void startHolding(StoreProcess& first, const CardFolder& folder)
    {
        folder.write(Initial);
        first.start({QString::fromStdString(folder.data()), QStringLiteral("hold")});
        // A failed QVERIFY returns from this helper alone, so callers must check currentTestFailed
        // before going on.
        QVERIFY(first.waitUntilReady());
    }

private slots:
    void initTestCase()
    {
        otherName_ = programs_.filePath(QStringLiteral("another-reminder"));
        QVERIFY(QFile::copy(StoreProcess::builtProgram(), otherName_));
        // This replaces the whole set of permissions, so the owner's read and write are named
        // along with the right to execute.
        QVERIFY(QFile::setPermissions(otherName_, QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ExeOther));
    }

    // While the first copy holds the card file, a second one, whatever its
    // executable is called, can do nothing with it and changes nothing.
    void aSecondCopyIsRefused_data()
    {
        QTest::addColumn<int>("copy");
        QTest::addColumn<Call>("call");

        QTest::newRow("open, same executable") << int(Copy::SameExecutable) << Call::Open();
        QTest::newRow("open, another name") << int(Copy::OtherName) << Call::Open();
        QTest::newRow("add, another name") << int(Copy::OtherName) << Call::Add("B", "2", {"b"});
        QTest::newRow("read, another name") << int(Copy::OtherName) << Call::Read("[A] 1");
        QTest::newRow("delete, another name") << int(Copy::OtherName) << Call::Delete("[A] 1");
    }

    void aSecondCopyIsRefused()
    {
        QFETCH(int, copy);
        QFETCH(Call, call);
        CardFolder folder;
        StoreProcess first;
        startHolding(first, folder);
        if (QTest::currentTestFailed())
            return;
        // Listed once the first copy holds the file, so whatever that copy itself put in the
        // folder is not blamed on the second.
        const QStringList entries = folder.entries();

        StoreProcess second(program(Copy(copy)));
        second.start(StoreProcess::argumentsFor(folder, call));
        QCOMPARE(second.finish(), StoreProcess::Ending::Failed);
        // The ending alone would accept any failure; the exit code narrows it to one.
        QCOMPARE(second.code(), 32);
        QCOMPARE(folder.bytes(), Initial);
        QCOMPARE(folder.entries(), entries);

        // The holder must still end normally, which shows that the refused copy did not disturb
        // it.
        first.closeInput();
        QCOMPARE(first.finish(), StoreProcess::Ending::Done);
    }

    // However the first copy ends, it leaves the card file free.
    void theFileIsFreeOnceTheFirstCopyEnds_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("it ends") << false;
        QTest::newRow("it is killed") << true;
    }

    void theFileIsFreeOnceTheFirstCopyEnds()
    {
        QFETCH(bool, killed);
        CardFolder folder;
        {
            // The inner block destroys this object before the second copy starts, and finish has
            // confirmed by then how the process ended.
            StoreProcess first;
            startHolding(first, folder);
            if (QTest::currentTestFailed())
                return;
            if (killed)
                first.kill();
            else
                first.closeInput();
            QCOMPARE(first.finish(),
                     killed ? StoreProcess::Ending::Killed : StoreProcess::Ending::Done);
        }
        StoreProcess second(otherName_);
        second.start(StoreProcess::argumentsFor(folder, Call::Add("B", "2", {"b"})));
        QCOMPARE(second.finish(), StoreProcess::Ending::Done);
        QCOMPARE(folder.bytes(), Initial + Lines({"[B] 2", "b"}));
    }
};

QTEST_GUILESS_MAIN(TestTwoCopies)
#include "tst_twocopies.moc"
