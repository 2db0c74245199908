#include "platform/io/InOutError.h"
#include "tests/store/CardFolder.h"
#include "window/CardBook.h"

#include <QFile>
#include <QTest>

// The card book answering a card's body by its header, for reminders.
class TestCardBook final : public QObject
{
    Q_OBJECT

private slots:
    void bodyOfReadsTheFirstCardWithTheHeader_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QStringList>("body");
        QTest::newRow("a card") << QByteArray("[Bob] 2") << QStringList({"b1", "b2"});
        QTest::newRow("a header held twice: the first card")
            << QByteArray("[Anna] 1") << QStringList{"a"};
        QTest::newRow("a card the file does not hold") << QByteArray("[Nobody] 9") << QStringList();
    }

    void bodyOfReadsTheFirstCardWithTheHeader()
    {
        QFETCH(QByteArray, header);
        QFETCH(QStringList, body);
        CardFolder folder;
        folder.write(Lines({"[Anna] 1", "a", "[Bob] 2", "b1", "b2", "[Anna] 1", "second"}));
        CardBook book(folder.data());
        book.open();
        QStringList read;
        for (const std::string& line : book.bodyOf(header.toStdString()))
            read << QString::fromStdString(line);
        QCOMPARE(read, body);
    }

    // Another program took the card file away: reading a body for a reminder
    // tells so, and leaves the folder as it found it.
    void bodyOfNeverMakesAVanishedFileAnew()
    {
        CardFolder folder;
        folder.write(Lines({"[Anna] 1", "a"}));
        CardBook book(folder.data());
        book.open();
        QVERIFY(QFile::remove(folder.cardPath()));
        const QStringList before = folder.entries();
        QVERIFY_THROWS_EXCEPTION(InOutError, book.bodyOf("[Anna] 1"));
        QCOMPARE(folder.entries(), before);
        QVERIFY(!QFile::exists(folder.cardPath()));
    }
};

QTEST_GUILESS_MAIN(TestCardBook)
#include "tst_cardbook.moc"
