#include "window/CardText.h"
#include "window/ShownText.h"

#include <QTest>

#include <windows.h>

// The card file's text in the system's ANSI code page, Windows-1252 for the
// English Windows Wine plays.
class TestWindowsShownText final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::GetACP() != 1252)
            QSKIP("the cases are in Windows-1252");
    }

    void textGoesBothWaysInTheCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("plain") << QStringLiteral("plain");
        QTest::newRow("Latin-1 letters") << QByteArray("caf\xe9 \xfc") << QStringLiteral("café ü");
        QTest::newRow("the euro at 0x80") << QByteArray("5 \x80") << QStringLiteral("5 €");
        QTest::newRow("curly quotes") << QByteArray("\x93q\x94") << QStringLiteral("“q”");
        // A file from Linux shows as the code page's characters, byte for byte.
        QTest::newRow("UTF-8 bytes") << QByteArray("\xc3\xa9") << QStringLiteral("Ã©");
    }

    void textGoesBothWaysInTheCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(ShownText(bytes.toStdString()), text);
        QCOMPARE(QByteArray::fromStdString(TextForCardFile(text)), bytes);
    }

    // As any program of the code page writes it: the letter it looks most
    // like, else the code page's default character.
    void aCharacterTheCodePageLacksIsWrittenAsItsBestFit()
    {
        QCOMPARE(QByteArray::fromStdString(TextForCardFile(QStringLiteral("Łódź"))),
                 QByteArray("L\xf3"
                            "dz"));
        QCOMPARE(QByteArray::fromStdString(TextForCardFile(QStringLiteral("日"))), QByteArray("?"));
    }
};

QTEST_MAIN(TestWindowsShownText)
#include "tst_windowsshowntext.moc"
