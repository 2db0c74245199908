#include "platform/io/Crc32c.h"

#include <QTest>

#include <string>

// An add note left by an earlier build holds CRC-32C itself, and a later
// build still checks the card by it.
class TestCrc32c final : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheKnownValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("crc");

        QByteArray ascending(32, '\0');
        for (int i = 0; i < ascending.size(); ++i)
            ascending[i] = static_cast<char>(i);
        QTest::newRow("nothing") << QByteArray() << quint32(0);
        QTest::newRow("the nine digits") << QByteArray("123456789") << quint32(0xe3069283);
        QTest::newRow("32 zero bytes") << QByteArray(32, '\0') << quint32(0x8a9136aa);
        QTest::newRow("32 bytes of 255") << QByteArray(32, '\xff') << quint32(0x62a8ab43);
        QTest::newRow("the bytes 0 to 31") << ascending << quint32(0x46dd794e);
    }

    void matchesTheKnownValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, crc);
        const std::string text = bytes.toStdString();
        QCOMPARE(Crc32c(text), crc);
        // Carried on over any split, as the note's is over a card's lines.
        for (std::size_t split = 0; split <= text.size(); ++split)
            QCOMPARE(Crc32c(std::string_view(text).substr(split),
                            Crc32c(std::string_view(text).substr(0, split))),
                     crc);
    }
};

QTEST_GUILESS_MAIN(TestCrc32c)
#include "tst_crc32c.moc"
