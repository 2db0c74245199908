#include "platform/io/LineCursor.h"
#include "store/scan/PlainLines.h"

#include <QTest>

#include <random>
#include <string>

// The lines a rewrite copies in runs without a look, found in blocks of
// bytes, against the same question asked line by line.
namespace
{

PlainLines LineAfterLine(std::string_view lines)
{
    PlainLines plain;
    for (LineCursor cursor(lines); !cursor.atEnd();) {
        const char first = *cursor.position();
        if (first == '\r' || first == ' ')
            break;
        cursor.next();
        if (!cursor.lastEndedWithCrLf())
            break;
        plain.bytes = static_cast<std::size_t>(cursor.position() - lines.data());
        ++plain.count;
    }
    return plain;
}

// Lines of a few bytes, nearly all ended with CR LF, so runs cross the
// blocks' edges before an empty line, the filler or a lone CR stops them.
std::string RandomLines(std::mt19937& random, std::size_t length)
{
    static const std::string text = "ab[\n xyz";
    std::uniform_int_distribution<std::size_t> pick(0, text.size() - 1);
    std::uniform_int_distribution<int> lineLength(1, 12);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string lines;
    while (lines.size() < length) {
        const int kind = percent(random);
        if (kind < 2)
            lines += "\r\n";
        else if (kind < 4)
            lines += " \r\n";
        for (int n = lineLength(random); n > 0; --n)
            lines += text[pick(random)];
        lines += percent(random) < 3 ? "\r" : "\r\n";
    }
    lines.resize(length);
    return lines;
}

} // namespace

class TestPlainLines final : public QObject
{
    Q_OBJECT

private slots:
    void sameAsLineAfterLine_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("plainBytes");
        const QByteArray body = "Note line 1\r\n"; // 13 bytes
        QTest::newRow("nothing") << QByteArray() << 0;
        QTest::newRow("one line") << body << 13;
        QTest::newRow("no line end") << QByteArray("Note") << 0;
        QTest::newRow("last line without its end") << body + body + "Note" << 26;
        QTest::newRow("a header is a plain line") << "[Anna] 2001/05/14\r\n" + body << 32;
        QTest::newRow("a space after two blocks") << body + body + body + " Anna\r\n" << 39;
        QTest::newRow("an empty line") << body + body + "\r\n" + body << 26;
        QTest::newRow("the filler") << body + " \r\n" + body << 13;
        QTest::newRow("a lone CR at a block's end") << QByteArray(15, 'a') + "\rb\r\n" + body << 0;
        QTest::newRow("CR LF across a block's end") << QByteArray(15, 'a') + "\r\n" + body << 30;
        QTest::newRow("empty line after CR LF across a block's end")
            << QByteArray(15, 'a') + "\r\n\r\n"
            << 17;
        QTest::newRow("an LF alone is text") << "a\nb\r\n" + body + "\n[x\r\n" << 23;
        QTest::newRow("CR CR LF") << body + "a\r\r\n" + body << 13;
        QTest::newRow("long plain run") << body.repeated(100) << 1300;
        // Long enough that a second block of 64 follows the first.
        const QByteArray toTheEdge = QByteArray(63, 'a') + "\r\n";
        const QByteArray more = body.repeated(6);
        QTest::newRow("empty line after CR LF across 64 bytes") << toTheEdge + "\r\n" + more << 65;
        QTest::newRow("filler after CR LF across 64 bytes") << toTheEdge + " \r\n" + more << 65;
        QTest::newRow("lone CR at 64 bytes") << QByteArray(63, 'a') + "\rb\r\n" + more << 0;
    }

    void sameAsLineAfterLine()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, plainBytes);
        const std::string_view view(lines.constData(), std::size_t(lines.size()));
        const PlainLines found = LeadingPlainLines(view);
        const PlainLines expected = LineAfterLine(view);
        QCOMPARE(found.bytes, std::size_t(plainBytes));
        QCOMPARE(found.bytes, expected.bytes);
        QCOMPARE(found.count, expected.count);
    }

    // Every length around the blocks' edges, with stops anywhere.
    void randomLines_data()
    {
        QTest::addColumn<unsigned>("seed");
        for (const unsigned seed : {1u, 2u, 3u, 4u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void randomLines()
    {
        QFETCH(unsigned, seed);
        std::mt19937 random(seed);
        for (std::size_t length = 0; length < 300; ++length) {
            for (int sample = 0; sample < 200; ++sample) {
                const std::string lines = RandomLines(random, length);
                const PlainLines found = LeadingPlainLines(lines);
                const PlainLines expected = LineAfterLine(lines);
                if (found.bytes != expected.bytes || found.count != expected.count)
                    QFAIL(
                        qPrintable(QStringLiteral("differs on %1")
                                       .arg(QString::fromLatin1(
                                           QByteArray::fromStdString(lines).toPercentEncoding()))));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPlainLines)
#include "tst_plainlines.moc"
