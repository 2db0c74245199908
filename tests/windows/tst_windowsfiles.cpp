#include "platform/io/InOutError.h"
#include "platform/io/TextFile.h"
#include "store/CardStore.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The card store on the Windows file calls: the file's bytes, and the
// sharing that keeps every other writer away while the program holds it.
class TestWindowsFiles final : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir_.isValid()); }

    void firstStartMakesBothFoldersAndTheFillerLine()
    {
        CardStore store(dir_.path().toStdString());
        HeaderLines headers;
        store.OpenCardFile(headers);
        QCOMPARE(headers.size(), std::size_t(0));
        QCOMPARE(FileBytes(cardFile()), QByteArray(" \r\n"));
    }

    void cardsAreWrittenAndDeletedWithCrLf()
    {
        CardStore store(dir_.path().toStdString());
        HeaderLines headers;
        store.OpenCardFile(headers);
        // A byte of the ANSI code page stays the byte it is.
        store.AddCard("a", "1.2.2024", {"caf\xe9", "two"});
        store.AddCard("b", "2.2.2024", {"three"});
        QCOMPARE(FileBytes(cardFile()),
                 QByteArray(" \r\n[a] 1.2.2024\r\ncaf\xe9\r\ntwo\r\n[b] 2.2.2024\r\nthree\r\n"));
        store.DeleteCard("[a] 1.2.2024");
        QCOMPARE(FileBytes(cardFile()), QByteArray("[b] 2.2.2024\r\nthree\r\n"));
    }

    void whileHeldOthersMayOnlyRead()
    {
        CardStore store(dir_.path().toStdString());
        HeaderLines headers;
        store.OpenCardFile(headers);
        QFile reader(cardFile());
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QCOMPARE(reader.readAll(), QByteArray(" \r\n"));
        reader.close();
        QFile writer(cardFile());
        QVERIFY(!writer.open(QIODevice::Append));
    }

    void aSecondStoreIsRefusedWithTheSharingViolation()
    {
        CardStore first(dir_.path().toStdString());
        HeaderLines headers;
        first.OpenCardFile(headers);
        CardStore second(dir_.path().toStdString());
        QCOMPARE(CodeOf([&] { second.OpenCardFile(headers); }), InOutError::HeldByOtherCopy);
    }

    void aReadOnlyFileIsListedThenRefused()
    {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("olm/tindalor")));
        WriteFileBytes(cardFile(), "[a] 1.2.2024\r\nx\r\n");
        QVERIFY(QFile::setPermissions(cardFile(), QFile::ReadOwner));
        CardStore store(dir_.path().toStdString());
        HeaderLines headers;
        QCOMPARE(CodeOf([&] { store.OpenCardFile(headers); }), InOutError::AccessDenied);
        QCOMPARE(headers.size(), std::size_t(1));
        QVERIFY(QFile::setPermissions(cardFile(), QFile::ReadOwner | QFile::WriteOwner));
    }

    void aFileOpenForWritingIsReplacedWhole()
    {
        // A rewrite renames its new file over the old one in one step.
        CardStore store(dir_.path().toStdString());
        HeaderLines headers;
        store.OpenCardFile(headers);
        store.AddCard("a", "1.2.2024", {"x"});
        store.DeleteCard("[none]");
        QCOMPARE(FileBytes(cardFile()), QByteArray("[a] 1.2.2024\r\nx\r\n"));
        QCOMPARE(QDir(dir_.filePath(QStringLiteral("olm/tindalor")))
                     .entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("cards.txt")});
    }

private:
    QString cardFile() const { return dir_.filePath(QStringLiteral("olm/tindalor/cards.txt")); }

    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "tst_windowsfiles.moc"
