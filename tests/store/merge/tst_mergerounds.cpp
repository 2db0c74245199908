// One computer's card store meeting the other computer's conflict copies
// over several rounds: which version the base is after a merge, after this
// program's own writes and after a merge is taken back, seen by what the
// next copy does; and where copies are found and set aside.

#include "store/CardStore.h"
#include "tests/platform/io/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace
{

const QByteArray Shared = " \r\n"
                          "[Anna] 1\r\nDentist\r\n"
                          "[Bob] 2\r\nBirthday\r\n"
                          "[Cleo] 3\r\nPlants\r\n";
const QByteArray Dora = "[Dora] 4\r\nCar\r\n";
const QByteArray Zed = "[Zed] 9\r\nFrom there\r\n";
const QString CopyName = QStringLiteral("cards.sync-conflict-20240601-120000-ABCDEFG.txt");

QByteArray Without(QByteArray bytes, const QByteArray& card)
{
    return bytes.replace(card, QByteArray());
}

// A data and a state folder, the card file at its usual place or a link to
// a file in a synced folder.
class Computer final
{
public:
    explicit Computer(const QString& realName = {})
    {
        QDir().mkpath(programFolder());
        if (!realName.isEmpty()) {
            QDir().mkpath(synced());
            QFile::link(synced() + "/" + realName, programFolder() + "/cards.txt");
            cardFolder_ = synced();
        } else {
            cardFolder_ = programFolder();
        }
        realName_ = realName.isEmpty() ? QStringLiteral("cards.txt") : realName;
        start();
    }

    // A new store, as at the program's start.
    void start()
    {
        store = std::make_unique<CardStore>(root_.path().toStdString() + "/data",
                                            root_.path().toStdString() +
                                                "/state/olm/tindalor/cards.base");
    }
    QList<QByteArray> cards()
    {
        QList<QByteArray> headers;
        store->OpenCardFile(
            [&](const std::string& header) { headers << QByteArray::fromStdString(header); });
        return headers;
    }
    void write(const QByteArray& bytes) { WriteFileBytes(file(), bytes); }
    QByteArray bytes() const { return FileBytes(file()); }
    QString file() const { return cardFolder_ + "/" + realName_; }
    QString copyPath(const QString& name = CopyName) const { return cardFolder_ + "/" + name; }
    // The other computer's version of the file, beside it as a conflict copy.
    void putCopy(const QByteArray& bytes, const QString& name = CopyName)
    {
        WriteFileBytes(copyPath(name), bytes);
    }
    MergedCopy merge(const QString& name = CopyName)
    {
        MergedCopy merged;
        const CopyVerdict verdict = store->MergeConflictCopy(copyPath(name).toStdString(),
                                                             keptFolder().toStdString(), merged);
        if (verdict != CopyVerdict::Merged)
            qWarning("the copy was not merged");
        return merged;
    }
    QString stateFolder() const { return root_.path() + "/state/olm/tindalor"; }
    QString keptFolder() const { return stateFolder() + "/merged"; }

    std::unique_ptr<CardStore> store;

private:
    QString programFolder() const { return root_.path() + "/data/olm/tindalor"; }
    QString synced() const { return root_.path() + "/synced"; }

    QTemporaryDir root_;
    QString cardFolder_;
    QString realName_;
};

using Step = void (*)(Computer&);
using Headers = QList<QByteArray>;

} // namespace

Q_DECLARE_METATYPE(Step)

class TestMergeRounds final : public QObject
{
    Q_OBJECT

private slots:
    // The other computer's version becomes the base, not this one's: the
    // next copy from there that drops the card it added drops it here, and
    // leaves the card added here alone.
    void theCopyMergedIsTheNextRoundsBase()
    {
        Computer here;
        here.write(Shared);
        here.cards();
        here.store->AddCard("Fresh", "5", {"from here"});
        const QByteArray there = Shared + Dora;
        here.putCopy(there);
        here.merge();
        QCOMPARE(here.cards(),
                 Headers({"[Anna] 1", "[Bob] 2", "[Cleo] 3", "[Fresh] 5", "[Dora] 4"}));

        here.putCopy(Without(there, Dora));
        const MergedCopy second = here.merge();
        QCOMPARE(here.cards(), Headers({"[Anna] 1", "[Bob] 2", "[Cleo] 3", "[Fresh] 5"}));
        QCOMPARE(second.removed, std::size_t(1));
    }

    // This program's own write, read again at a start or after it, is never
    // taken for the other computer's: the other computer's next copy, which
    // never had it, does not undo it.
    void ownWritesStayOutOfTheBase_data()
    {
        QTest::addColumn<Step>("write");
        QTest::addColumn<Step>("readAgain");
        QTest::addColumn<Headers>("expected");
        QTest::addColumn<QByteArray>("annaBody");
        const Step add = [](Computer& c) { c.store->AddCard("Fresh", "5", {"from here"}); };
        const Step remove = [](Computer& c) { c.store->DeleteCard("[Bob] 2"); };
        const Step save = [](Computer& c) { c.store->SaveCard(0, "[Anna] 1", {"Dentist at ten"}); };
        const Step start = [](Computer& c) {
            c.start();
            c.cards();
        };
        const Step reread = [](Computer& c) { c.cards(); };
        const Headers all{"[Anna] 1", "[Bob] 2", "[Cleo] 3"};
        QTest::newRow("an add, then a start")
            << add << start << Headers(all + Headers{"[Fresh] 5", "[Zed] 9"})
            << QByteArray("Dentist");
        QTest::newRow("an add, then a re-read")
            << add << reread << Headers(all + Headers{"[Fresh] 5", "[Zed] 9"})
            << QByteArray("Dentist");
        QTest::newRow("a delete, then a start")
            << remove << start << Headers{"[Anna] 1", "[Cleo] 3", "[Zed] 9"}
            << QByteArray("Dentist");
        QTest::newRow("a save, then a start")
            << save << start << Headers(all + Headers{"[Zed] 9"}) << QByteArray("Dentist at ten");
    }

    void ownWritesStayOutOfTheBase()
    {
        QFETCH(Step, write);
        QFETCH(Step, readAgain);
        QFETCH(Headers, expected);
        QFETCH(QByteArray, annaBody);
        Computer here;
        here.write(Shared);
        here.cards();
        write(here);
        readAgain(here);
        here.putCopy(Shared + Zed);
        here.merge();
        QCOMPARE(here.cards(), expected);
        std::string body;
        here.store->ReadCardBody(
            "[Anna] 1", [] {}, [&](const std::string& line) { body += line; });
        QCOMPARE(QByteArray::fromStdString(body), annaBody);
    }

    // Another program's write becomes the base at the next read, whether
    // its length is new or that of the version read before: the other
    // computer's next copy, which dropped a card that write brought, drops
    // it here.
    void anOutsideWriteBecomesTheBase_data()
    {
        QTest::addColumn<QByteArray>("outside");
        QTest::addColumn<bool>("restart");
        // Cleo's card gives way to one of as many bytes.
        const QByteArray sameLength =
            Without(Shared, "[Cleo] 3\r\nPlants\r\n") + "[Dora] 4\r\nCar ok\r\n";
        QCOMPARE(sameLength.size(), Shared.size());
        QTest::newRow("a new length, at a start") << Shared + Dora << true;
        QTest::newRow("a new length, read again") << Shared + Dora << false;
        QTest::newRow("the same length, at a start") << sameLength << true;
        QTest::newRow("the same length, read again") << sameLength << false;
    }

    void anOutsideWriteBecomesTheBase()
    {
        QFETCH(QByteArray, outside);
        QFETCH(bool, restart);
        Computer here;
        here.write(Shared);
        here.cards();
        here.write(outside);
        if (restart)
            here.start();
        Headers expected = here.cards();
        expected.removeAll("[Dora] 4");
        const int dora = int(outside.indexOf("[Dora] 4"));
        here.putCopy(outside.left(dora) + outside.mid(outside.indexOf("\r\n", dora + 10) + 2));
        here.merge();
        QCOMPARE(here.cards(), expected);
    }

    // An outside write that changes no card, only line ends and the lines a
    // rewrite drops, is listed with the cards kept already: they are not
    // written again.
    void cardsAlreadyKeptAreNotWrittenAgain()
    {
        Computer here;
        here.write(Shared);
        here.cards();
        const QDir state(here.stateFolder());
        const QStringList kept = state.entryList({"cards.base.*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString cardsFile = state.filePath(kept.front());
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(cardsFile).constData(), &before), 0);
        const QByteArray list = FileBytes(state.filePath("cards.base"));

        QByteArray outside = Shared;
        outside.replace("Dentist\r\n", "Dentist\r\n\r\n \r\n").replace("[Bob] 2\r\n", "[Bob] 2\r");
        here.write(outside);
        here.start();
        here.cards();
        QVERIFY(FileBytes(state.filePath("cards.base")) != list);
        QCOMPARE(state.entryList({"cards.base.*"}, QDir::Files), kept);
        struct stat after = {};
        QCOMPARE(::stat(QFile::encodeName(cardsFile).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
    }

    // Taking a merge back takes its base back too, whether the file is still
    // as the merge left it or changed since: the same copy merged again then
    // does what it did the first time.
    void aMergeTakenBackLeavesTheBaseAsItWas_data()
    {
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("the file as the merge left it") << false;
        QTest::newRow("the file changed since") << true;
    }

    void aMergeTakenBackLeavesTheBaseAsItWas()
    {
        QFETCH(bool, changedSince);
        Computer here;
        here.write(Shared);
        here.cards();
        // Anna changed there, Bob deleted there, Dora added there.
        const QByteArray there = " \r\n[Anna] 1\r\nDentist at ten\r\n[Cleo] 3\r\nPlants\r\n" + Dora;
        here.putCopy(there);
        const MergedCopy merged = here.merge();
        if (changedSince)
            here.store->AddCard("Fresh", "5", {"from here"});
        here.store->TakeBackMerge(merged);
        QVERIFY(QFile::exists(here.copyPath()));

        here.merge();
        const Headers fresh = changedSince ? Headers{"[Fresh] 5"} : Headers{};
        const Headers expected = Headers{"[Anna] 1", "[Cleo] 3"} + fresh + Headers{"[Dora] 4"};
        QCOMPARE(here.cards(), expected);
        std::string body;
        here.store->ReadCardBody(
            "[Anna] 1", [] {}, [&](const std::string& line) { body += line; });
        QCOMPARE(body, std::string("Dentist at ten"));
    }

    // A copy set aside under a name merged/ already holds goes beside the
    // earlier one, which keeps its bytes.
    void aCopySetAsideKeepsTheEarlierOneOfItsName()
    {
        Computer here;
        here.write(Shared);
        here.cards();
        const QByteArray first = Shared + Dora;
        here.putCopy(first);
        const MergedCopy one = here.merge();
        const QByteArray second = first + Zed;
        here.putCopy(second);
        const MergedCopy two = here.merge();
        QVERIFY(one.keptPath != two.keptPath);
        QCOMPARE(FileBytes(QString::fromStdString(one.keptPath)), first);
        QCOMPARE(FileBytes(QString::fromStdString(two.keptPath)), second);
        QCOMPARE(QDir(here.keptFolder()).entryList(QDir::Files).size(), 2);
    }

    // The card file a link to a name of two dots: its copies are found by
    // that name, and merged.
    void copiesOfAFileWithTwoDotsInItsNameAreMerged_data()
    {
        QTest::addColumn<QString>("copyName");
        QTest::newRow("Syncthing")
            << QStringLiteral("my.cards.sync-conflict-20240601-120000-ABCDEFG.txt");
        QTest::newRow("Nextcloud")
            << QStringLiteral("my.cards (conflicted copy 2024-06-01 120000).txt");
        QTest::newRow("Dropbox") << QStringLiteral(
            "my.cards (Anna's conflicted copy 2024-06-01).txt");
    }

    void copiesOfAFileWithTwoDotsInItsNameAreMerged()
    {
        QFETCH(QString, copyName);
        Computer here(QStringLiteral("my.cards.txt"));
        here.write(Shared);
        here.cards();
        here.putCopy(Shared + Zed, copyName);
        const std::vector<std::string> copies = here.store->ConflictCopies();
        QCOMPARE(copies, std::vector<std::string>{here.copyPath(copyName).toStdString()});
        here.merge(copyName);
        QCOMPARE(here.bytes(), Shared + Zed);
    }
};

QTEST_GUILESS_MAIN(TestMergeRounds)
#include "tst_mergerounds.moc"
