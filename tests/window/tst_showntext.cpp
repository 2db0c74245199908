/*
 * Feeds single lines of raw bytes to ShownText() and compares the text it returns. The rows cover
 * valid UTF-8, which is decoded as such, then Windows-1252 bytes, then malformed UTF-8, where one
 * bad sequence makes the whole line read as Windows-1252, one character per byte. No application
 * object is created, as the test handles only bytes and strings.
 */
#include "window/ShownText.h"

#include <QTest>

class TestShownText final : public QObject
{
    Q_OBJECT

private slots:
    void lineIsShownByItsEncoding_data();
    void lineIsShownByItsEncoding();
};

void TestShownText::lineIsShownByItsEncoding_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("plain ASCII") << QByteArray("[Anna] 2001/05/14") << QString("[Anna] 2001/05/14");
    // The length is given on both sides because a plain literal would end at the NUL.
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);

    QTest::newRow("UTF-8 letters") << QByteArray("[Caf\xc3\xa9] R\xc3\xa9union \xc3\xa0 9h")
                                   << QString::fromUtf16(u"[Caf\u00e9] R\u00e9union \u00e0 9h");
    QTest::newRow("UTF-8 euro and quotes")
        << QByteArray("\xe2\x82\xac 5 \xe2\x80\x9cok\xe2\x80\x9d")
        << QString::fromUtf16(u"\u20ac 5 \u201cok\u201d");
    QTest::newRow("UTF-8 outside the BMP")
        << QByteArray("smile \xf0\x9f\x98\x80") << QString::fromUtf16(u"smile \U0001F600");
    QTest::newRow("UTF-8 byte order mark kept")
        << QByteArray("\xef\xbb\xbfHi") << QChar(0xFEFF) + QString("Hi");

    QTest::newRow("Windows-1252 letters")
        << QByteArray("[Caf\xe9] 14/05/2001") << QString::fromUtf16(u"[Caf\u00e9] 14/05/2001");
    QTest::newRow("Windows-1252 body")
        << QByteArray("R\xe9union \xe0 9h") << QString::fromUtf16(u"R\u00e9union \u00e0 9h");
    QTest::newRow("Windows-1252 euro") << QByteArray("\x80 5") << QString::fromUtf16(u"\u20ac 5");
    QTest::newRow("Windows-1252 curly quotes and dash")
        << QByteArray("\x93ok\x94 \x96 it\x92s")
        << QString::fromUtf16(u"\u201cok\u201d \u2013 it\u2019s");
    QTest::newRow("Windows-1252 letters at 0x8A-0x9F")
        << QByteArray("\x8a\x8c\x8e\x9a\x9c\x9e\x9f\x83")
        << QString::fromUtf16(u"\u0160\u0152\u017d\u0161\u0153\u017e\u0178\u0192");
    // Windows-1252 gives 0x81 no character, so the byte keeps its own value as U+0081 and nothing
    // is dropped from the line.
    QTest::newRow("undefined 0x81") << QByteArray("a\x81z") << QString::fromUtf16(u"a\u0081z");
    QTest::newRow("every undefined byte") << QByteArray("\x81\x8d\x8f\x90\x9d")
                                          << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d");
    QTest::newRow("top of Latin-1")
        << QByteArray("\xa0\xbf\xff") << QString::fromUtf16(u"\u00a0\u00bf\u00ff");

    QTest::newRow("UTF-8 cut at the end")
        << QByteArray("na\xc3\xafve caf\xc3") << QString::fromUtf16(u"na\u00c3\u00afve caf\u00c3");
    // \xe2\x82 lacks its third byte, so the valid \xc3\xa9 further on is split in two as well.
    QTest::newRow("UTF-8 cut in the middle")
        << QByteArray("\xe2\x82 and \xc3\xa9")
        << QString::fromUtf16(u"\u00e2\u201a and \u00c3\u00a9");
    // \xc0\xaf would give 0x2F, which UTF-8 allows only as a single byte.
    QTest::newRow("overlong slash")
        << QByteArray("\xc0\xaf") << QString::fromUtf16(u"\u00c0\u00af");
    QTest::newRow("overlong three bytes")
        << QByteArray("\xe0\x80\xaf") << QString::fromUtf16(u"\u00e0\u20ac\u00af");
    // These bytes would give U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QString::fromUtf16(u"\u00ed\u00a0\u20ac");
    // These would give 0x110000, one past the last code point.
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << QString::fromUtf16(u"\u00f4\u0090\u20ac\u20ac");
    QTest::newRow("lone continuation byte")
        << QByteArray("ab\xa9") << QString::fromUtf16(u"ab\u00a9");
}

void TestShownText::lineIsShownByItsEncoding()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    // The size is passed along so that the NUL row reaches ShownText() whole; the view points into
    // line, which outlives the call.
    QCOMPARE(ShownText(std::string_view(line.constData(), static_cast<std::size_t>(line.size()))),
             shown);
}

QTEST_APPLESS_MAIN(TestShownText)
#include "tst_showntext.moc"
