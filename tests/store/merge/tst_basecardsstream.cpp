/*
 * Feeds card files to BaseCardsStream in the pieces TextFile reads them in, and checks that the
 * finished hashes equal those BaseCards makes from the whole file at once. The rows cover odd line
 * ends, Ctrl-Z and lines placed around the read buffer's edge, where one piece may have to end and
 * the next begin. A second test holds KeyHash and BodyHash to ByteHash over a range of lengths.
 */
#include "platform/io/ByteHash.h"
#include "platform/io/TextFile.h"
#include "store/merge/BaseCards.h"
#include "store/merge/BaseCardsStream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <string_view>

namespace
{

constexpr int Edge = int(TextFile::BufferSize);

// A first card whose body ends at, so the next line starts at, the given
// offset, then the lines that follow.
QByteArray LineAt(int offset, const QByteArray& following)
{
    // The head takes 7 bytes and the line end 2, so offset 100 needs 91 fillers: 7 + 91 + 2 = 100.
    // An offset below 9 leaves no room, and the next line would start elsewhere.
    const QByteArray head("[a] 1\r\n");
    const QByteArray lineEnd("\r\n");
    return head + QByteArray(offset - head.size() - lineEnd.size(), 'x') + lineEnd + following;
}

// Many short cards with the odd ends and dropped lines a sync tool or an
// editor leaves, so the buffer's edges fall everywhere in them.
QByteArray ManyOddCards()
{
    const QByteArray ends[] = {"\r\n", "\r", "\n\r\n", "\r\n\r\n", "\r\n \r\n"};
    QByteArray file("before\r\n");
    for (int card = 0; card < 20000; ++card) {
        const QByteArray& end = ends[card % 5];
        // Ids repeat after 7000 cards, so cards 0, 7000 and 14000 share a header. As 7000 divides
        // by 5 they share their line end too, while their bodies differ.
        file += "[" + QByteArray::number(card % 7000) + "] 1" + end + "body " +
                QByteArray::number(card) + end;
        if (card % 3 == 0)
            file += "more" + end;
    }
    return file;
}

} // namespace

class BaseCardsStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void hashesAsTheWholeFile_data();
    void hashesAsTheWholeFile();
    void hashesAsByteHash_data();
    void hashesAsByteHash();

private:
    QTemporaryDir dir_;
};

void BaseCardsStreamTest::hashesAsTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only the filler") << QByteArray(" \r\n");
    QTest::newRow("cards") << QByteArray("[a] 1\r\nAlpha\r\n[b] 2\r\nBeta\r\nmore\r\n");
    QTest::newRow("lines before the first card")
        << QByteArray("a note\r\n \r\nand another\r\n[a] 1\r\nAlpha\r\n");
    QTest::newRow("only lines before any card") << QByteArray("a note\r\nmore\r\n");
    QTest::newRow("CR-only ends") << QByteArray("top\r[a] 1\rAlpha\r\r[b] 2\rBeta\r");
    QTest::newRow("LF-only ends: one line") << QByteArray("[a] 1\nAlpha\n[b] 2\nBeta\n");
    QTest::newRow("LF inside lines") << QByteArray("[a] 1\r\nAl\npha\r\n\n\r\n[b] 2\r\n");
    QTest::newRow("mixed ends in one body")
        << QByteArray("[a] 1\r\none\rtwo\r\nthree\r\n\r\nfour\r[b] 2\r\n");
    QTest::newRow("empty and single-space lines")
        << QByteArray("[a] 1\r\n\r\n \r\nAlpha\r\n  \r\n\r\n \r\nBeta\r\n \r\n");
    QTest::newRow("only dropped lines in a body") << QByteArray("[a] 1\r\n\r\n \r\n[b] 2\r\n");
    QTest::newRow("no final line end") << QByteArray("[a] 1\r\nAlpha\r\nBeta");
    QTest::newRow("header without line end") << QByteArray("[a] 1\r\nAlpha\r\n[b] 2");
    QTest::newRow("lone CR at the end") << QByteArray("[a] 1\r\nAlpha\r");
    QTest::newRow("Ctrl-Z between cards")
        << QByteArray("[a] 1\r\nAlpha\r\n\x1a[b] 2\r\nhidden\r\n");
    QTest::newRow("Ctrl-Z in a line") << QByteArray("[a] 1\r\nAl\x1apha\r\n[b] 2\r\n");
    QTest::newRow("Ctrl-Z first") << QByteArray("\x1a[a] 1\r\n");
    QTest::newRow("bracket inside a body line")
        << QByteArray("[a] 1\r\nx[y]\r\nAlpha\r\n[b] 2\r\n");
    QTest::newRow("bracket only") << QByteArray("[");
    QTest::newRow("same header twice") << QByteArray("[a] 1\r\none\r\n[a] 1\r\ntwo\r\n");
    QTest::newRow("NUL bytes") << QByteArray("[a] 1\r\nA\0lpha\r\n\0\r\n", 17);
    // At shift 1 the CR that ends the long line is the last of the first Edge bytes and its LF the
    // first byte after them. At shift -1 the edge falls just behind the first byte of the
    // following text.
    for (int shift = -4; shift <= 3; ++shift) {
        const QByteArray at = QByteArray::number(shift);
        QTest::newRow(("header at the buffer's edge " + at).constData())
            << LineAt(Edge + shift, "[b] 2\r\nBeta\r\n");
        QTest::newRow(("dropped line at the buffer's edge " + at).constData())
            << LineAt(Edge + shift, " \r\n\r\nBeta\rGamma\r\n[b] 2\r\n");
        QTest::newRow(("CR at the buffer's edge " + at).constData())
            << LineAt(Edge + shift, "\r\r\n[b] 2\r\rBeta");
    }
    // The y line alone spans more than three buffers, so no single bufferful can hold it.
    QTest::newRow("line longer than the buffer")
        << "[a] 1\r\n" + QByteArray(3 * Edge + 5, 'y') + "\r\n[b] 2\r\n" + QByteArray(Edge, 'z');
    QTest::newRow("many odd cards") << ManyOddCards();
}

void BaseCardsStreamTest::hashesAsTheWholeFile()
{
    QFETCH(QByteArray, file);
    const QString path = dir_.filePath("cards.txt");
    QFile out(path);
    // The path is the same for every row, so the file is emptied first, lest a short row keep the
    // tail of a longer one.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(file), file.size());
    // QFile buffers its writes; without the close the reader below could find the file short.
    out.close();

    TextFile in;
    in.openForReading(path.toStdString());
    BaseCardsStream stream(std::size_t(file.size()));
    while (!in.atEnd())
        stream.add(in.readWholeLines());
    in.close();

    // The view borrows file's bytes and takes its length from size, so a NUL byte does not end it.
    const std::string_view whole(file.constData(), std::size_t(file.size()));
    QCOMPARE(stream.finish().bytes(), BaseCards::ofCardFile(whole).bytes());
}

void BaseCardsStreamTest::hashesAsByteHash_data()
{
    QTest::addColumn<int>("length");

    // Each length class XXH3 hashes its own way, at both of its ends.
    for (const int length : {0, 1, 3, 4, 8, 9, 16, 17, 128, 129, 240, 241, 5000})
        QTest::newRow(QByteArray::number(length).constData()) << length;
}

void BaseCardsStreamTest::hashesAsByteHash()
{
    QFETCH(int, length);
    std::string bytes;
    // Every seventh byte is a space: length 9 gives "abcdef hi".
    for (int at = 0; at < length; ++at)
        bytes += at % 7 == 6 ? ' ' : char('a' + at % 26);
    QCOMPARE(KeyHash(bytes), ByteHash::of(bytes));
    // A body kept as it stands is hashed as it stands.
    const std::string body = "[" + bytes + "\r\n";
    // The bracket keeps the line from being empty at length 0, when body is the three bytes "[",
    // CR, LF.
    QCOMPARE(BodyHash(body), ByteHash::of(body));
}

// Q_OBJECT stands in a .cpp here, so the moc output is included below; without it the class's
// meta-object would be undefined at link time.
QTEST_GUILESS_MAIN(BaseCardsStreamTest)
#include "tst_basecardsstream.moc"
