// Two computers whose card files link into folders a sync tool keeps alike,
// each changing its cards while they cannot reach each other. A copier in
// the test plays Syncthing: a file changed on one side alone is copied to
// the other; one changed on both keeps the newer version under its name and
// renames the older aside as a conflict copy, which reaches both sides.
// Each computer then merges what it finds and reads its file, as the
// program does, until the two agree.

#include "store/CardStore.h"
#include "tests/platform/io/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

const QByteArray Start = " \r\n"
                         "[Anna] 1\r\nDentist\r\n"
                         "[Bob] 2\r\nBirthday\r\n"
                         "[Cleo] 3\r\nPlants\r\n"
                         "[Dora] 4\r\nCar\r\n";
const QString ConflictName = QStringLiteral("cards.sync-conflict-20240601-120000-%1.txt");

struct Computer {
    Computer(const QString& root, const QString& name)
        : data(root + "/" + name + "/data"), synced(root + "/" + name + "/synced"),
          state(root + "/" + name + "/state")
    {
        QDir().mkpath(data + "/olm/tindalor");
        QDir().mkpath(synced);
        QFile::link(synced + "/cards.txt", data + "/olm/tindalor/cards.txt");
        store = std::make_unique<CardStore>(data.toStdString(),
                                            (state + "/olm/tindalor/cards.base").toStdString());
    }

    QString file() const { return synced + "/cards.txt"; }
    QList<QByteArray> cards()
    {
        QList<QByteArray> headers;
        store->OpenCardFile(
            [&](const std::string& header) { headers << QByteArray::fromStdString(header); });
        return headers;
    }
    // What the program does when the folder changed: merge, then list.
    void mergeAndRead()
    {
        for (const std::string& copy : store->ConflictCopies()) {
            MergedCopy merged;
            QCOMPARE(store->MergeConflictCopy(copy, (state + "/olm/tindalor/merged").toStdString(),
                                              merged),
                     CopyVerdict::Merged);
        }
        cards();
    }
    std::string body(const std::string& header)
    {
        std::string text;
        store->ReadCardBody(
            header, [] {}, [&](const std::string& line) { text += line + "|"; });
        return text;
    }

    QString data;
    QString synced;
    QString state;
    std::unique_ptr<CardStore> store;
};

// Writes bytes under path as sync tools do: beside it, then renamed over it.
void Deliver(const QString& path, const QByteArray& bytes)
{
    WriteFileBytes(path + ".tmp", bytes);
    QFile::remove(path);
    QVERIFY(QFile::rename(path + ".tmp", path));
}

// The sync tool, remembering the version both sides last had.
class Copier final
{
public:
    Copier(Computer& first, Computer& second, const QByteArray& shared)
        : first_(first), second_(second), shared_(shared)
    {
    }

    // One exchange; the second computer's version is the newer one.
    void exchange()
    {
        const QByteArray one = FileBytes(first_.file());
        const QByteArray two = FileBytes(second_.file());
        const bool oneChanged = one != shared_;
        const bool twoChanged = two != shared_;
        if (one == two || (!oneChanged && !twoChanged)) {
            shared_ = one;
        } else if (oneChanged && !twoChanged) {
            Deliver(second_.file(), one);
            shared_ = one;
        } else if (!oneChanged) {
            Deliver(first_.file(), two);
            shared_ = two;
        } else {
            // The older file is renamed aside where it is, and both the copy
            // and the newer file reach both sides.
            const QString name = ConflictName.arg(++conflicts_);
            QVERIFY(QFile::rename(first_.file(), first_.synced + "/" + name));
            Deliver(first_.file(), two);
            Deliver(second_.synced + "/" + name, one);
            shared_ = two;
        }
    }

private:
    Computer& first_;
    Computer& second_;
    QByteArray shared_;
    int conflicts_ = 0;
};

} // namespace

class TwoComputersTest : public QObject
{
    Q_OBJECT

private slots:
    void changesOnBothSidesEndAlikeAndKeepEveryWrite();
};

void TwoComputersTest::changesOnBothSidesEndAlikeAndKeepEveryWrite()
{
    QTemporaryDir root;
    Computer a(root.path(), QStringLiteral("a"));
    Computer b(root.path(), QStringLiteral("b"));
    WriteFileBytes(a.file(), Start);
    WriteFileBytes(b.file(), Start);
    Copier copier(a, b, Start);
    a.cards();
    b.cards();

    // Apart: each adds, saves and deletes.
    a.store->AddCard("Erik", "5", {"from a"});
    a.store->SaveCard(0, "[Anna] 1", {"Dentist at ten"});
    a.store->DeleteCard("[Bob] 2");
    b.store->AddCard("Fay", "6", {"from b"});
    b.store->SaveCard(2, "[Cleo] 3", {"Plants, twice"});
    b.store->DeleteCard("[Dora] 4");

    for (int round = 0; round < 4; ++round) {
        copier.exchange();
        a.mergeAndRead();
        b.mergeAndRead();
    }
    QCOMPARE(FileBytes(a.file()), FileBytes(b.file()));
    const QList<QByteArray> expected{"[Anna] 1", "[Cleo] 3", "[Fay] 6", "[Erik] 5"};
    QCOMPARE(a.cards(), expected);
    QCOMPARE(b.cards(), expected);
    QCOMPARE(a.body("[Anna] 1"), std::string("Dentist at ten|"));
    QCOMPARE(a.body("[Cleo] 3"), std::string("Plants, twice|"));
    QCOMPARE(a.body("[Erik] 5"), std::string("from a|"));
    QCOMPARE(b.body("[Fay] 6"), std::string("from b|"));
    QVERIFY(QDir(a.synced).entryList({QStringLiteral("*sync-conflict*")}).isEmpty());
    QVERIFY(QDir(b.synced).entryList({QStringLiteral("*sync-conflict*")}).isEmpty());
}

QTEST_GUILESS_MAIN(TwoComputersTest)
#include "tst_twocomputers.moc"
