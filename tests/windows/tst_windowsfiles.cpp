#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFile.h"
#include "store/CardStore.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Listed(CardStore& store)
{
    std::vector<std::string> headers;
    store.OpenCardFile([&](const std::string& header) { headers.push_back(header); });
    return headers;
}

} // namespace

// The card store on the Windows file calls: the file's bytes, and the
// sharing that keeps every other writer away while the program holds it.
class TestWindowsFiles final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // The folder is listed through the Windows calls, "." and ".." left out.
    void conflictCopiesBesideTheFileAreListed()
    {
        CardStore store(dir_->path().toStdString());
        Listed(store);
        const QString folder = QFileInfo(cardFile()).path();
        for (const char* name : {"reminders.sync-conflict-20240131-093000-ABCDEF1.txt",
                                 "cards (conflicted copy 2024-01-31 093000).txt", "notes.txt"})
            WriteFileBytes(folder + "/" + name, "x");
        const std::string prefix = folder.toStdString() + "/";
        QCOMPARE(store.ConflictCopies(),
                 (std::vector<std::string>{prefix + "cards (conflicted copy 2024-01-31 093000).txt",
                                           prefix + "reminders.sync-conflict-20240131-093000-"
                                                    "ABCDEF1.txt"}));
    }

    void firstStartMakesBothFoldersAndTheFillerLine()
    {
        CardStore store(dir_->path().toStdString());
        QCOMPARE(Listed(store), std::vector<std::string>{});
        QCOMPARE(FileBytes(cardFile()), QByteArray(" \r\n"));
    }

    void cardsAreWrittenAndDeletedWithCrLf()
    {
        CardStore store(dir_->path().toStdString());
        Listed(store);
        // A byte of the ANSI code page stays the byte it is.
        store.AddCard("a", "1.2.2024", {"caf\xe9", "two"});
        store.AddCard("b", "2.2.2024", {"three"});
        QCOMPARE(FileBytes(cardFile()),
                 QByteArray(" \r\n[a] 1.2.2024\r\ncaf\xe9\r\ntwo\r\n[b] 2.2.2024\r\nthree\r\n"));
        store.DeleteCard("[a] 1.2.2024");
        QCOMPARE(FileBytes(cardFile()), QByteArray("[b] 2.2.2024\r\nthree\r\n"));
    }

    // Every open shares the file for reading only: while it is open, another
    // program may read it if it lets others write, and nobody may write.
    void anOpenFileIsSharedForReadingOnly()
    {
        WriteFileBytes(path("held.txt"), "a\r\n");
        TextFile held;
        held.openForAppending(path("held.txt").toStdString());
        QFile reader(path("held.txt"));
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QCOMPARE(reader.readAll(), QByteArray("a\r\n"));
        QFile writer(path("held.txt"));
        QVERIFY(!writer.open(QIODevice::Append));
        TextFile second;
        QCOMPARE(CodeOf([&] { second.openForAppending(path("held.txt").toStdString()); }),
                 InOutError::HeldByOtherCopy);
        held.close();
        QVERIFY(writer.open(QIODevice::Append));
    }

    // As pread, a read at an offset leaves the position where it was, which
    // Windows' own positioned read moves.
    void aReadAtAnOffsetKeepsThePosition()
    {
        WriteFileBytes(path("read.txt"), "abcdef");
        const int fd = posix::Open(path("read.txt").toStdString(), O_RDONLY);
        char bytes[3] = {};
        QCOMPARE(posix::Read(fd, bytes, 2), std::size_t(2));
        QCOMPARE(posix::ReadAt(fd, bytes, 3, 3), std::size_t(3));
        QCOMPARE(QByteArray(bytes, 3), QByteArray("def"));
        QCOMPARE(posix::Read(fd, bytes, 3), std::size_t(3));
        QCOMPARE(QByteArray(bytes, 3), QByteArray("cde"));
        posix::Close(fd);
    }

    void aSecondStoreIsRefusedWithTheSharingViolation()
    {
        CardStore first(dir_->path().toStdString());
        Listed(first);
        CardStore second(dir_->path().toStdString());
        QCOMPARE(CodeOf([&] { Listed(second); }), InOutError::HeldByOtherCopy);
    }

    void aReadOnlyFileIsListedAndNotChanged()
    {
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("olm/tindalor")));
        WriteFileBytes(cardFile(), "[a] 1.2.2024\r\nx\r\n");
        QVERIFY(QFile::setPermissions(cardFile(), QFile::ReadOwner));
        if (QFile probe(cardFile()); probe.open(QIODevice::Append))
            QSKIP("Wine run as root writes to read-only files");
        CardStore store(dir_->path().toStdString());
        QCOMPARE(Listed(store), std::vector<std::string>{"[a] 1.2.2024"});
        QCOMPARE(CodeOf([&] { store.AddCard("b", "2.2.2024", {"y"}); }), InOutError::AccessDenied);
        QCOMPARE(CodeOf([&] { store.DeleteCard("[a] 1.2.2024"); }), InOutError::AccessDenied);
        QCOMPARE(FileBytes(cardFile()), QByteArray("[a] 1.2.2024\r\nx\r\n"));
        QVERIFY(QFile::setPermissions(cardFile(), QFile::ReadOwner | QFile::WriteOwner));
    }

    // A rewrite renames its new file over the old one in one step, and
    // leaves nothing else beside it.
    void aRewriteReplacesTheFileWhole()
    {
        CardStore store(dir_->path().toStdString());
        Listed(store);
        store.AddCard("a", "1.2.2024", {"x"});
        store.DeleteCard("[none]");
        QCOMPARE(FileBytes(cardFile()), QByteArray("[a] 1.2.2024\r\nx\r\n"));
        QCOMPARE(QDir(dir_->filePath(QStringLiteral("olm/tindalor")))
                     .entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
    }

private:
    QString path(const char* name) const { return dir_->filePath(QString::fromLatin1(name)); }
    QString cardFile() const { return path("olm/tindalor/cards.txt"); }

    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "tst_windowsfiles.moc"
