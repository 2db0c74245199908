// What the card store does with the files it finds under a conflict copy's
// name: anything but a plain file of the user's own is left exactly as it
// stands, unread, and a merged copy is set aside even where the state folder
// lies on another file system, the copy leaving the synced folder only once
// it is whole on disk in merged/.

#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "store/CardStore.h"
#include "store/ReminderFile.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

const QByteArray Cards = " \r\n[Anna] 1\r\nDentist\r\n";
const QByteArray TheirCards = " \r\n[Anna] 1\r\nDentist\r\n[Bob] 2\r\nBirthday\r\n";
const QByteArray Reminders = "2026-12-16T08:00:00Z\t[Anna] 1\r\n";
const QByteArray TheirReminders = "2026-12-16T08:00:00Z\t[Anna] 1\r\n"
                                  "2026-12-20T08:00:00Z\t[Bob] 2\r\n";
const QByteArray Secret = "-----BEGIN KEY-----\r\n[root] secret\r\n";
const QString CardCopy = QStringLiteral("cards (conflicted copy 2026-12-19 101500).txt");
const QString ReminderCopy = QStringLiteral("reminders.sync-conflict-20240131-093000-ABCDEF1.txt");

// A data folder whose card file links into a synced folder, and a state folder.
struct Computer {
    Computer()
    {
        QDir().mkpath(data() + "/olm/tindalor");
        QDir().mkpath(synced());
        WriteFileBytes(synced() + "/cards.txt", Cards);
        WriteFileBytes(synced() + "/reminders.txt", Reminders);
        QFile::link(synced() + "/cards.txt", data() + "/olm/tindalor/cards.txt");
        store = std::make_unique<CardStore>(data().toStdString(),
                                            (state() + "/cards.base").toStdString());
    }
    QString data() const { return root.path() + "/data"; }
    QString synced() const { return root.path() + "/synced"; }
    QString state() const { return root.path() + "/state"; }
    QString kept() const { return state() + "/merged"; }
    QString copyPath(const QString& name) const { return synced() + "/" + name; }
    CopyVerdict merge(const QString& name, MergedCopy& merged)
    {
        return store->MergeConflictCopy(copyPath(name).toStdString(), kept().toStdString(), merged);
    }

    QTemporaryDir root;
    std::unique_ptr<CardStore> store;
};

// What stands under a copy's name.
enum class Hostile { LinkToSecret, LinkToDevice, Fifo, Folder, OtherOwner, Device };

// The entry's kind, inode and bytes as a link shows them, not followed.
QByteArray Shape(const QString& path)
{
    struct stat status = {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return "gone";
    QByteArray shape = QByteArray::number(status.st_mode) + " " +
                       QByteArray::number(qulonglong(status.st_ino)) + " " +
                       QByteArray::number(status.st_uid);
    if (S_ISREG(status.st_mode))
        shape += " " + FileBytes(path);
    return shape;
}

// Renames that land at a path or in a folder fail as across file systems, and from
// the chosen call on after the first such rename every call fails.
struct CrossDevice {
    static inline std::string folder;
    static inline long failFrom = 0;
    static inline long callsAfter = -1;

    static int hook(const char* name, const char* path, posix::Access)
    {
        if (callsAfter >= 0 && ++callsAfter == failFrom)
            return EIO;
        if (std::strcmp(name, "rename") == 0 && path != nullptr &&
            std::strncmp(path, folder.c_str(), folder.size()) == 0) {
            if (callsAfter < 0)
                callsAfter = 0;
            return EXDEV;
        }
        return 0;
    }
    CrossDevice(const QString& into, long failAt)
    {
        folder = into.toStdString();
        failFrom = failAt;
        callsAfter = -1;
        posix::SetCallHook(&hook);
    }
    ~CrossDevice() { posix::SetCallHook(nullptr); }
};

} // namespace

class CopyMovesTest : public QObject
{
    Q_OBJECT

private slots:
    void leavesAllButOwnPlainFilesAlone_data();
    void leavesAllButOwnPlainFilesAlone();
    void mergesRemindersAndTakesThemBack();
    void anOwnWriteNotNotedIsNoBase();
    void setsAsideAcrossFileSystems();
    void leavesTheCopyWhenSettingAsideAcrossFails();
};

void CopyMovesTest::leavesAllButOwnPlainFilesAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    for (const QString& name : {CardCopy, ReminderCopy}) {
        const QByteArray of = name == CardCopy ? "cards" : "reminders";
        QTest::newRow(of + ": link to a secret") << name << int(Hostile::LinkToSecret);
        QTest::newRow(of + ": link to a device") << name << int(Hostile::LinkToDevice);
        QTest::newRow(of + ": FIFO") << name << int(Hostile::Fifo);
        QTest::newRow(of + ": folder") << name << int(Hostile::Folder);
        QTest::newRow(of + ": another user's file") << name << int(Hostile::OtherOwner);
        QTest::newRow(of + ": device") << name << int(Hostile::Device);
    }
}

void CopyMovesTest::leavesAllButOwnPlainFilesAlone()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    Computer computer;
    const QString secret = computer.root.path() + "/id_key";
    WriteFileBytes(secret, name == CardCopy ? Secret + TheirCards : TheirReminders);
    const QString path = computer.copyPath(name);
    const QByteArray encoded = QFile::encodeName(path);
    switch (Hostile(kind)) {
    case Hostile::LinkToSecret:
        QVERIFY(QFile::link(secret, path));
        break;
    case Hostile::LinkToDevice:
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        break;
    case Hostile::Fifo:
        QCOMPARE(mkfifo(encoded.constData(), 0600), 0);
        break;
    case Hostile::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case Hostile::OtherOwner:
        if (geteuid() != 0)
            QSKIP("only root can give a file to another user");
        WriteFileBytes(path, name == CardCopy ? TheirCards : TheirReminders);
        QCOMPARE(chown(encoded.constData(), 65534, 65534), 0);
        break;
    case Hostile::Device:
        if (mknod(encoded.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("device nodes cannot be made here");
        break;
    }
    const QByteArray shape = Shape(path);
    QCOMPARE(computer.store->ConflictCopies(), std::vector<std::string>{path.toStdString()});
    MergedCopy merged;
    QCOMPARE(computer.merge(name, merged), CopyVerdict::NotACardFile);
    QCOMPARE(Shape(path), shape);
    QCOMPARE(FileBytes(secret), name == CardCopy ? Secret + TheirCards : TheirReminders);
    QCOMPARE(FileBytes(computer.synced() + "/cards.txt"), Cards);
    QCOMPARE(FileBytes(computer.synced() + "/reminders.txt"), Reminders);
    QVERIFY(!QFileInfo::exists(computer.kept()));
}

void CopyMovesTest::mergesRemindersAndTakesThemBack()
{
    Computer computer;
    // The reminders as both computers had them, read at start.
    ReminderFile reminders(computer.store->fileName());
    reminders.keepBaseAt(computer.store->reminderBaseFile());
    reminders.read();
    // Set here while apart: this program's own write, which is no base.
    reminders.set("[Cleo] 3", Once(DueTime(std::chrono::seconds(1800000000))));
    const QByteArray mine = FileBytes(computer.synced() + "/reminders.txt");
    reminders.read();
    QCOMPARE(FileBytes(computer.state() + "/reminders.base"), Reminders);

    WriteFileBytes(computer.copyPath(ReminderCopy), TheirReminders);
    MergedCopy merged;
    QCOMPARE(computer.merge(ReminderCopy, merged), CopyVerdict::Merged);
    const QByteArray both = mine + "2026-12-20T08:00:00Z\t[Bob] 2\r\n";
    QCOMPARE(FileBytes(computer.synced() + "/reminders.txt"), both);
    QCOMPARE(int(merged.reminders), 1);
    QVERIFY(!QFileInfo::exists(computer.copyPath(ReminderCopy)));
    QCOMPARE(FileBytes(computer.kept() + "/" + ReminderCopy), TheirReminders);
    QCOMPARE(FileBytes(computer.state() + "/reminders.base"), TheirReminders);
    QCOMPARE(QFileInfo(computer.state() + "/reminders.base").permissions() & 0x0777, 0x0600);
    // The merged file is this program's own: reading it moves no base.
    reminders.read();
    QCOMPARE(FileBytes(computer.state() + "/reminders.base"), TheirReminders);

    computer.store->TakeBackMerge(merged);
    QCOMPARE(FileBytes(computer.synced() + "/reminders.txt"), mine);
    QCOMPARE(FileBytes(computer.copyPath(ReminderCopy)), TheirReminders);
    QCOMPARE(FileBytes(computer.state() + "/reminders.base"), Reminders);

    // Another program's write is the other computer's version.
    WriteFileBytes(computer.synced() + "/reminders.txt", TheirReminders);
    reminders.read();
    QCOMPARE(FileBytes(computer.state() + "/reminders.base"), TheirReminders);
}

// The state folder full just as a reminder is set: its write cannot be noted
// as this program's own, yet goes ahead. Read later, with room again, it is
// still no version the other computer had.
void CopyMovesTest::anOwnWriteNotNotedIsNoBase()
{
    Computer computer;
    ReminderFile reminders(computer.store->fileName());
    reminders.keepBaseAt(computer.store->reminderBaseFile());
    reminders.read();
    FaultSeam::refuseWrites((computer.state() + "/.reminders.base.own.new").toStdString(), ENOSPC);
    reminders.set("[Cleo] 3", Once(DueTime(std::chrono::seconds(1800000000))));
    FaultSeam::reset();
    const QByteArray mine = FileBytes(computer.synced() + "/reminders.txt");
    QVERIFY(mine.contains("[Cleo] 3"));
    reminders.read();

    WriteFileBytes(computer.copyPath(ReminderCopy), TheirReminders);
    MergedCopy merged;
    QCOMPARE(computer.merge(ReminderCopy, merged), CopyVerdict::Merged);
    QCOMPARE(FileBytes(computer.synced() + "/reminders.txt"),
             mine + "2026-12-20T08:00:00Z\t[Bob] 2\r\n");
}

void CopyMovesTest::setsAsideAcrossFileSystems()
{
    Computer computer;
    WriteFileBytes(computer.copyPath(CardCopy), TheirCards);
    QDir().mkpath(computer.kept());
    WriteFileBytes(computer.kept() + "/" + CardCopy, "an earlier copy");
    MergedCopy merged;
    {
        const CrossDevice across(computer.kept(), 0);
        QCOMPARE(computer.merge(CardCopy, merged), CopyVerdict::Merged);
    }
    QCOMPARE(FileBytes(computer.synced() + "/cards.txt"), TheirCards);
    QVERIFY(!QFileInfo::exists(computer.copyPath(CardCopy)));
    QCOMPARE(merged.keptPath, (computer.kept() + "/" + CardCopy + ".2").toStdString());
    QCOMPARE(FileBytes(QString::fromStdString(merged.keptPath)), TheirCards);
    QCOMPARE(QFileInfo(QString::fromStdString(merged.keptPath)).permissions() & 0x0777, 0x0600);
    QCOMPARE(FileBytes(computer.kept() + "/" + CardCopy), QByteArray("an earlier copy"));
    QCOMPARE(QDir(computer.kept()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Put back the same way.
    {
        const CrossDevice across(computer.copyPath(CardCopy), 0);
        computer.store->TakeBackMerge(merged);
    }
    QCOMPARE(FileBytes(computer.copyPath(CardCopy)), TheirCards);
    QVERIFY(!QFileInfo::exists(QString::fromStdString(merged.keptPath)));
    QCOMPARE(FileBytes(computer.synced() + "/cards.txt"), Cards);
}

void CopyMovesTest::leavesTheCopyWhenSettingAsideAcrossFails()
{
    // Every call after the failed rename fails in turn, until one far enough
    // on lets the move end.
    for (long failAt = 1;; ++failAt) {
        Computer computer;
        WriteFileBytes(computer.copyPath(CardCopy), TheirCards);
        MergedCopy merged;
        bool failed = false;
        {
            const CrossDevice across(computer.kept(), failAt);
            try {
                computer.merge(CardCopy, merged);
            } catch (const InOutError&) {
                failed = true;
            }
        }
        const QString keptCopy = computer.kept() + "/" + CardCopy;
        if (!failed) {
            QVERIFY2(failAt > 3, "the copy was set aside with no call to fail");
            QVERIFY(!QFileInfo::exists(computer.copyPath(CardCopy)));
            QCOMPARE(FileBytes(keptCopy), TheirCards);
            break;
        }
        // The copy is where it was, or, once it was removed, whole in merged/.
        const bool stayed = QFileInfo::exists(computer.copyPath(CardCopy));
        QCOMPARE(FileBytes(stayed ? computer.copyPath(CardCopy) : keptCopy), TheirCards);
        const QStringList left = QDir(computer.kept()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty() || left == QStringList{CardCopy},
                 qPrintable(left.join(QLatin1Char(','))));
        if (!left.isEmpty())
            QCOMPARE(FileBytes(keptCopy), TheirCards);
    }
}

QTEST_APPLESS_MAIN(CopyMovesTest)
#include "tst_copymoves.moc"
