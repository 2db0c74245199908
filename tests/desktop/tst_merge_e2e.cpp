#include "tests/desktop/DesktopFixture.h"
#include "tests/platform/io/FileBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <functional>

// The real program merging the conflict copies a sync tool leaves beside the
// card file, on a virtual display with a tray host, telling what it did
// through a stand-in notification service on a private session bus.
namespace
{

constexpr int Timeout = DesktopSession::Timeout;
// How soon a copy that appears while the program runs is merged.
constexpr int MergeWithinMs = 2000;
constexpr QPoint FirstEntry(500, 47);

const QByteArray Cards = " \r\n"
                         "[Anna] 2001/05/14\r\nDentist at nine\r\n"
                         "[Bob] 2001/05/15\r\nBirthday on Friday\r\n";
const QByteArray Cleo = "[Cleo] 2001/05/16\r\nWater the plants\r\n";
// Bob deleted there, Anna's note changed there, Cleo added there.
const QByteArray ChangedThere = " \r\n"
                                "[Anna] 2001/05/14\r\nDentist at ten\r\n" +
                                Cleo;
const QByteArray MergedHere = " \r\n"
                              "[Anna] 2001/05/14\r\nDentist at ten\r\n" +
                              Cleo;
const QByteArray Secret = "-----BEGIN KEY-----\r\n[root] secret\r\n";
// Far ahead, so neither comes due while the test runs.
const QByteArray Reminders = "2036-12-16T08:00:00Z\t[Anna] 2001/05/14\r\n";
const QByteArray BobsReminder = "2036-12-20T08:00:00Z\t[Bob] 2001/05/15\r\n";

// When a copy comes: there before the program starts, or while it runs.
enum class Arrival { AtStart, WhileRunning };

} // namespace

Q_DECLARE_METATYPE(Arrival)

class TestMergeEndToEnd final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    TestMergeEndToEnd()
        : DesktopFixture(DesktopNeeds()
                             .withBus(DesktopNeeds::Bus::Private)
                             .withXembedTray()
                             .withNotices(QStringLiteral("actions,body"))
                             .withStateFolder())
    {
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void copyAppearingWhileRunningIsMerged_data();
    void copyAppearingWhileRunningIsMerged();
    void copyPresentAtStartIsMergedAsAUnion();
    void copyThatIsNoCardFileIsLeftAndToldOnce();
    void undoMergePutsFileAndCopyBack();
    void linkNamedLikeACopyIsLeftAsItIs_data();
    void linkNamedLikeACopyIsLeftAsItIs();
    void reminderCopyIsMergedAndSetAside_data();
    void reminderCopyIsMergedAndSetAside();

private:
    void addArrivalRows();
    // Starts the program before arrive() when the copy comes while it runs,
    // else after it.
    void startAround(Arrival arrival, const std::function<void()>& arrive);
    QString folderOfCards() const { return QFileInfo(session_->cardFile()).path(); }
    QString keptFolder() const { return stateFolder() + QStringLiteral("/olm/tindalor/merged"); }
    void startProgram();
    // Starts the program and waits until it has read the cards, which makes
    // them this computer's base: its tray icon may come before that.
    void startProgramAndReadBase();
};

void TestMergeEndToEnd::startProgram()
{
    QVERIFY(startInTray());
}

void TestMergeEndToEnd::startProgramAndReadBase()
{
    startProgram();
    const QString base = stateFolder() + QStringLiteral("/olm/tindalor/cards.base");
    // The base lists the version it read by its length, among other things.
    const QByteArray length = " " + QByteArray::number(Cards.size()) + " ";
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(base) && FileBytes(base).contains(length), Timeout);
}

void TestMergeEndToEnd::copyAppearingWhileRunningIsMerged_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Syncthing") << QStringLiteral("cards.sync-conflict-20240131-093000-ABCDEF1.txt");
    QTest::newRow("Nextcloud") << QStringLiteral("cards (conflicted copy 2024-01-31 093000).txt");
    QTest::newRow("ownCloud, older form") << QStringLiteral("cards_conflict-20240131-093000.txt");
    QTest::newRow("Dropbox") << QStringLiteral("cards (Ann's conflicted copy 2024-01-31).txt");
    QTest::newRow("Seafile") << QStringLiteral(
        "cards (SFConflict ann@example.com 2024-01-31-09-30-00).txt");
}

void TestMergeEndToEnd::copyAppearingWhileRunningIsMerged()
{
    QFETCH(QString, name);
    QVERIFY(session_->writeCardFile(Cards));
    startProgramAndReadBase();
    QVERIFY(!QTest::currentTestFailed());

    // Written beside and renamed into place, as sync tools do.
    const QString copy = QDir(folderOfCards()).filePath(name);
    WriteFileBytes(copy + QStringLiteral(".part"), ChangedThere);
    QElapsedTimer sinceCopy;
    QVERIFY(QFile::rename(copy + QStringLiteral(".part"), copy));
    sinceCopy.start();
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), MergedHere, MergeWithinMs);
    qInfo("merged after %lld ms", sinceCopy.elapsed());

    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), Timeout);
    QCOMPARE(FileBytes(QDir(keptFolder()).filePath(name)), ChangedThere);
    QTRY_COMPARE_WITH_TIMEOUT(
        noticeSummaries(),
        QStringList{
            QStringLiteral("Merged cards from another computer: 1 added, 1 changed, 1 removed")},
        Timeout);
    QCOMPARE(QFileInfo(keptFolder()).permissions() & 0x0077, QFileDevice::Permissions());
}

void TestMergeEndToEnd::copyPresentAtStartIsMergedAsAUnion()
{
    QVERIFY(session_->writeCardFile(Cards));
    const QString copy =
        QDir(folderOfCards()).filePath(QStringLiteral("cards.sync-conflict-20240131-093000-B.txt"));
    WriteFileBytes(copy, ChangedThere);
    startProgram();
    QVERIFY(!QTest::currentTestFailed());

    // No base yet on this computer: nothing is deleted, the two Annas are
    // kept as twins.
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(),
                              " \r\n[Anna] 2001/05/14\r\nDentist at nine\r\n"
                              "[Anna] 2001/05/14\r\nDentist at ten\r\n"
                              "[Bob] 2001/05/15\r\nBirthday on Friday\r\n" +
                                  Cleo,
                              Timeout);
    // The copy is set aside only once the merged file is on disk.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(
        noticeSummaries(),
        QStringList{
            QStringLiteral("Merged cards from another computer: 1 added, 1 changed, 0 removed")},
        Timeout);
}

void TestMergeEndToEnd::copyThatIsNoCardFileIsLeftAndToldOnce()
{
    QVERIFY(session_->writeCardFile(Cards));
    startProgram();
    QVERIFY(!QTest::currentTestFailed());
    const QString copy =
        QDir(folderOfCards())
            .filePath(QStringLiteral("cards (conflicted copy 2024-01-31 093000).txt"));
    const QByteArray binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    WriteFileBytes(copy, binary);
    QTRY_COMPARE_WITH_TIMEOUT(noticeSummaries(),
                              QStringList{QStringLiteral("A conflict copy was left as it is")},
                              Timeout);
    // Another change in the folder looks again, and tells nothing new.
    WriteFileBytes(QDir(folderOfCards()).filePath(QStringLiteral("other.txt")), "x");
    QTest::qWait(1500);
    QCOMPARE(noticeSummaries().size(), 1);
    QCOMPARE(FileBytes(copy), binary);
    QCOMPARE(session_->cardFileBytes(), Cards);
}

void TestMergeEndToEnd::undoMergePutsFileAndCopyBack()
{
    QVERIFY(session_->writeCardFile(Cards));
    startProgramAndReadBase();
    QVERIFY(!QTest::currentTestFailed());
    const QString name = QStringLiteral("cards.sync-conflict-20240131-093000-ABCDEF1.txt");
    const QString copy = QDir(folderOfCards()).filePath(name);
    WriteFileBytes(copy, ChangedThere);
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), MergedHere, Timeout);

    const WindowId window = session_->showWindowFromTray(program_->processId());
    QVERIFY(window != 0);
    const int before = session_->visibleWindows(program_->processId()).size();
    session_->click(window, FirstEntry, 3);
    QTRY_VERIFY_WITH_TIMEOUT(session_->visibleWindows(program_->processId()).size() > before,
                             Timeout);
    // The last entry of the list's menu: Undo Merge.
    session_->key(QStringLiteral("Up"));
    session_->key(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(session_->cardFileBytes(), Cards, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), Timeout);
    QCOMPARE(FileBytes(copy), ChangedThere);
    QVERIFY(!QFile::exists(QDir(keptFolder()).filePath(name)));
}

void TestMergeEndToEnd::addArrivalRows()
{
    QTest::addColumn<Arrival>("arrival");
    QTest::newRow("at start") << Arrival::AtStart;
    QTest::newRow("while running") << Arrival::WhileRunning;
}

void TestMergeEndToEnd::startAround(Arrival arrival, const std::function<void()>& arrive)
{
    if (arrival == Arrival::WhileRunning) {
        startProgramAndReadBase();
        arrive();
    } else {
        arrive();
        startProgram();
    }
}

void TestMergeEndToEnd::linkNamedLikeACopyIsLeftAsItIs_data()
{
    addArrivalRows();
}

// Anyone who shares the synced folder can put a link there under a copy's
// name: the file it leads to must never reach the card file.
void TestMergeEndToEnd::linkNamedLikeACopyIsLeftAsItIs()
{
    QFETCH(Arrival, arrival);
    QVERIFY(session_->writeCardFile(Cards));
    const QString secret = session_->folder() + QStringLiteral("/id_key");
    WriteFileBytes(secret, Secret);
    const QString link =
        QDir(folderOfCards())
            .filePath(QStringLiteral("cards (conflicted copy 2026-12-19 101500).txt"));
    startAround(arrival, [&] { QVERIFY(QFile::link(secret, link)); });
    QVERIFY(!QTest::currentTestFailed());

    QTRY_COMPARE_WITH_TIMEOUT(noticeSummaries(),
                              QStringList{QStringLiteral("A conflict copy was left as it is")},
                              Timeout);
    // Another change in the folder looks again, and tells nothing new.
    WriteFileBytes(QDir(folderOfCards()).filePath(QStringLiteral("other.txt")), "x");
    QTest::qWait(MergeWithinMs);
    QCOMPARE(noticeSummaries().size(), 1);
    QCOMPARE(session_->cardFileBytes(), Cards);
    QCOMPARE(QFileInfo(link).symLinkTarget(), secret);
    QCOMPARE(FileBytes(secret), Secret);
    QVERIFY(QDir(keptFolder()).isEmpty());
}

void TestMergeEndToEnd::reminderCopyIsMergedAndSetAside_data()
{
    addArrivalRows();
}

void TestMergeEndToEnd::reminderCopyIsMergedAndSetAside()
{
    QFETCH(Arrival, arrival);
    QVERIFY(session_->writeCardFile(Cards));
    const QString reminders = QDir(folderOfCards()).filePath(QStringLiteral("reminders.txt"));
    WriteFileBytes(reminders, Reminders);
    const QString name = QStringLiteral("reminders.sync-conflict-20261219-101500-ABCDEF1.txt");
    const QString copy = QDir(folderOfCards()).filePath(name);
    startAround(arrival, [&] { WriteFileBytes(copy, Reminders + BobsReminder); });
    QVERIFY(!QTest::currentTestFailed());

    QTRY_COMPARE_WITH_TIMEOUT(FileBytes(reminders), Reminders + BobsReminder,
                              arrival == Arrival::WhileRunning ? MergeWithinMs : Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), Timeout);
    QCOMPARE(FileBytes(QDir(keptFolder()).filePath(name)), Reminders + BobsReminder);
    QTRY_COMPARE_WITH_TIMEOUT(
        noticeSummaries(),
        QStringList{QStringLiteral("Merged reminders from another computer: 1 reminder")}, Timeout);
    QCOMPARE(session_->cardFileBytes(), Cards);
}

QTEST_MAIN(TestMergeEndToEnd)
#include "tst_merge_e2e.moc"
