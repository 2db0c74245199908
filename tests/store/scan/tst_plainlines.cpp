#include "platform/io/LineCursor.h"
#include "platform/io/PackedTexts.h"
#include "store/scan/CardScan.h"
#include "store/scan/PlainLines.h"

#include <QTest>

#include <random>
#include <string>
#include <vector>

// The lines a rewrite copies in runs without a look, the headers it counts
// and the lines it passes, found in blocks of bytes, against the same
// questions asked line by line.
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

// The plain lines up to the first that is target, and how many of them the
// card list shows.
PlainLines UpToLineAfterLine(const std::string& lines, const std::string& target,
                             std::size_t& shown)
{
    PlainLines upTo;
    const PlainLines plain = LineAfterLine(lines);
    for (LineCursor cursor(std::string_view(lines).substr(0, plain.bytes)); !cursor.atEnd();) {
        const std::string_view line = cursor.next();
        if (line == target)
            break;
        shown += line.front() == '[' ? 1 : 0;
        upTo.bytes = std::size_t(cursor.position() - lines.data());
        ++upTo.count;
    }
    return upTo;
}

// Where each line the card list shows starts, and how many lines there are.
struct LinesSeen {
    std::vector<std::size_t> headers;
    std::size_t lines = 0;
};

LinesSeen SeenLineAfterLine(std::string_view lines)
{
    LinesSeen seen;
    for (LineCursor cursor(lines); !cursor.atEnd(); ++seen.lines) {
        const auto start = static_cast<std::size_t>(cursor.position() - lines.data());
        if (!cursor.next().empty() && lines[start] == '[')
            seen.headers.push_back(start);
    }
    return seen;
}

// Lines of a few bytes, nearly all ended with CR LF, so runs cross the
// blocks' edges before an empty line, the filler or a lone CR stops them;
// now and then a line longer than a block.
std::string RandomLines(std::mt19937& random, std::size_t length)
{
    static const std::string text = "ab[\n xyz";
    std::uniform_int_distribution<std::size_t> pick(0, text.size() - 1);
    std::uniform_int_distribution<int> lineLength(1, 12);
    std::uniform_int_distribution<int> longLineLength(60, 140);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string lines;
    while (lines.size() < length) {
        const int kind = percent(random);
        if (kind < 2)
            lines += "\r\n";
        else if (kind < 4)
            lines += " \r\n";
        for (int n = percent(random) < 2 ? longLineLength(random) : lineLength(random); n > 0; --n)
            lines += text[pick(random)];
        lines += percent(random) < 3 ? "\r" : "\r\n";
    }
    lines.resize(length);
    return lines;
}

// Random lines of every length below most, samples of each, to check(lines),
// which tells what differs; the first that differs fails the test.
template <typename Check>
void EachRandomLines(unsigned seed, std::size_t most, int samples, const Check& check)
{
    std::mt19937 random(seed);
    for (std::size_t length = 0; length < most; ++length) {
        for (int sample = 0; sample < samples; ++sample) {
            const std::string lines = RandomLines(random, length);
            const QString differs = check(lines);
            if (!differs.isEmpty())
                QFAIL(qPrintable(
                    QStringLiteral("%1 differs on %2")
                        .arg(differs, QString::fromLatin1(
                                          QByteArray::fromStdString(lines).toPercentEncoding()))));
        }
    }
}

// The widths this processor can scan with, each a row.
void AddWidthRows()
{
    QTest::addColumn<BlockWidth>("width");
    QTest::newRow("SSE2") << BlockWidth::Sse2;
    QTest::newRow("AVX2") << BlockWidth::Avx2;
}

void SkipWidthNotHere(BlockWidth width)
{
    if (width == BlockWidth::Avx2 && WidestBlocks() != BlockWidth::Avx2)
        QSKIP("This processor has no AVX2.");
}

} // namespace

Q_DECLARE_METATYPE(BlockWidth)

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
        const PlainLines expected = LineAfterLine(view);
        QCOMPARE(expected.bytes, std::size_t(plainBytes));
        for (const BlockWidth width : {BlockWidth::Sse2, WidestBlocks()}) {
            const PlainLines found = LeadingPlainLines(view, width);
            QCOMPARE(found.bytes, expected.bytes);
            QCOMPARE(found.count, expected.count);
        }
    }

    // Every length around the blocks' edges, with stops anywhere.
    void randomLines_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<BlockWidth>("width");
        for (const BlockWidth width : {BlockWidth::Sse2, BlockWidth::Avx2})
            for (const unsigned seed : {1u, 2u, 3u, 4u})
                QTest::addRow("%s, seed %u", width == BlockWidth::Avx2 ? "AVX2" : "SSE2", seed)
                    << seed << width;
    }

    void randomLines()
    {
        QFETCH(unsigned, seed);
        QFETCH(BlockWidth, width);
        SkipWidthNotHere(width);
        EachRandomLines(seed, 300, 200, [&](const std::string& lines) {
            const PlainLines found = LeadingPlainLines(lines, width);
            const PlainLines expected = LineAfterLine(lines);
            return found.bytes != expected.bytes || found.count != expected.count
                       ? QStringLiteral("the plain lines")
                       : QString();
        });
    }

    // Headers found and lines counted sixty-four bytes at a time, at every
    // length around the blocks' edges: a "[" after a CR, after a CR LF split
    // by an edge, after a lone LF (which starts no line); each header listed
    // whole, though it ends in a later block or at the end without a CR.
    void headersAndLinesInBlocks_data() { AddWidthRows(); }

    void headersAndLinesInBlocks()
    {
        QFETCH(BlockWidth, width);
        SkipWidthNotHere(width);
        EachRandomLines(7, 400, 50, [&](const std::string& lines) {
            const LinesSeen expected = SeenLineAfterLine(lines);
            if (LinesIn(lines, width) != expected.lines)
                return QStringLiteral("the line count");
            PackedTexts listed;
            ListHeaders(lines, listed, width);
            if (listed.size() != expected.headers.size())
                return QStringLiteral("the headers listed");
            for (std::size_t header = 0; header < listed.size(); ++header) {
                const std::size_t start = expected.headers[header];
                if (listed[header] !=
                    std::string_view(lines).substr(start, lines.find('\r', start) - start))
                    return QStringLiteral("a header listed");
            }
            const std::size_t count = expected.headers.size();
            for (const std::size_t skip : {std::size_t(0), count / 2, count, count + 3}) {
                std::size_t skipped = skip;
                const char* found = FindHeaderAfter(lines, skipped, width);
                const bool there = skip < count;
                if ((found != nullptr) != there ||
                    (there && std::size_t(found - lines.data()) != expected.headers[skip]) ||
                    (!there && skipped != skip - count))
                    return QStringLiteral("a header after others");
            }
            if (count == 0)
                return QString();
            // The last header, counting those before it.
            const std::size_t last = expected.headers.back();
            const std::size_t end = lines.find('\r', last);
            const std::string target =
                lines.substr(last, end == std::string::npos ? std::string::npos : end - last);
            std::size_t shown = 0;
            const char* found = FindCountingHeaders(lines, target, shown, width);
            const auto isTarget = [&](std::size_t start) {
                const std::size_t after = start + target.size();
                return lines.compare(start, target.size(), target) == 0 &&
                       (after == lines.size() || lines[after] == '\r');
            };
            std::size_t first = 0;
            while (!isTarget(expected.headers[first]))
                ++first;
            if (found != lines.data() + expected.headers[first] || shown != first)
                return QStringLiteral("finding a header");
            return QString();
        });
    }

    // The plain lines up to a header, with the headers before it counted,
    // in one pass: the same as taking the plain lines and then looking for
    // the header among them line by line, at every length around the
    // blocks' edges, for a header there more than once, once or not at all.
    void plainLinesUpToAHeader_data() { AddWidthRows(); }

    void plainLinesUpToAHeader()
    {
        QFETCH(BlockWidth, width);
        SkipWidthNotHere(width);
        EachRandomLines(11, 400, 50, [&](const std::string& lines) {
            std::vector<std::string> targets = {"[", "[nowhere"};
            for (const std::size_t start : SeenLineAfterLine(lines).headers)
                targets.push_back(lines.substr(start, lines.find('\r', start) - start));
            for (const std::string& target : targets) {
                std::size_t expectedShown = 0;
                const PlainLines expected = UpToLineAfterLine(lines, target, expectedShown);
                std::size_t shown = 0;
                const PlainLines found = PlainLinesUpTo(lines, target, shown, width);
                if (found.bytes != expected.bytes || found.count != expected.count ||
                    shown != expectedShown)
                    return "the plain lines up to " + QString::fromStdString(target);
            }
            return QString();
        });
    }

    // Files of many kilobytes, which the scans take in batches of blocks:
    // runs of plain lines across a batch's edge, up to a card far in or a
    // stop there, with every header listed whole.
    void longFiles_data()
    {
        QTest::addColumn<BlockWidth>("width");
        QTest::addColumn<int>("cardAt");
        QTest::addColumn<int>("emptyLineAt");
        for (const BlockWidth width : {BlockWidth::Sse2, BlockWidth::Avx2})
            for (const int cardAt : {0, 70, 71, 140, 299, -1})
                for (const int emptyLineAt : {-1, 70, 150})
                    QTest::addRow("%s, card %d, empty line at %d",
                                  width == BlockWidth::Avx2 ? "AVX2" : "SSE2", cardAt, emptyLineAt)
                        << width << cardAt << emptyLineAt;
    }

    void longFiles()
    {
        QFETCH(BlockWidth, width);
        QFETCH(int, cardAt);
        QFETCH(int, emptyLineAt);
        SkipWidthNotHere(width);
        // Headers of every length from well below thirty-two bytes to well
        // above it.
        const auto header = [](int card) {
            return "[card" + std::to_string(card) + "] 2024/05/" + std::to_string(card % 28) +
                   std::string(std::size_t(card % 25), 'x');
        };
        std::string lines;
        for (int card = 0; card < 300; ++card) {
            lines += header(card) + "\r\n";
            for (int line = 0; line < card % 4; ++line)
                lines += "Note line " + std::to_string(line) + "\r\n";
            if (card == emptyLineAt)
                lines += "\r\n";
        }
        const std::string target = cardAt >= 0 ? header(cardAt) : "[card] none";
        std::size_t expectedShown = 0;
        const PlainLines expected = UpToLineAfterLine(lines, target, expectedShown);
        std::size_t shown = 0;
        const PlainLines found = PlainLinesUpTo(lines, target, shown, width);
        QCOMPARE(found.bytes, expected.bytes);
        QCOMPARE(found.count, expected.count);
        QCOMPARE(shown, expectedShown);
        const PlainLines leading = LeadingPlainLines(lines, width);
        QCOMPARE(leading.bytes, LineAfterLine(lines).bytes);
        QCOMPARE(LinesIn(lines, width), SeenLineAfterLine(lines).lines);
        PackedTexts listed;
        ListHeaders(lines, listed, width);
        QCOMPARE(listed.size(), std::size_t(300));
        for (int card = 0; card < 300; ++card)
            QCOMPARE(listed[std::size_t(card)], std::string_view(header(card)));
    }

    // A header holding a CR LF is no line, though the file's bytes hold it
    // across a line end.
    void aHeaderHoldingALineEndIsNoLine()
    {
        std::string lines;
        for (int card = 0; card < 20; ++card)
            lines += "[a\r\nb\r\n";
        const std::string target = "[a\r\nb";
        std::size_t expectedShown = 0;
        const PlainLines expected = UpToLineAfterLine(lines, target, expectedShown);
        std::size_t shown = 0;
        const PlainLines found = PlainLinesUpTo(lines, target, shown);
        QCOMPARE(found.bytes, lines.size());
        QCOMPARE(found.bytes, expected.bytes);
        QCOMPARE(shown, expectedShown);
    }

    // Headers that share their first eight bytes with the card's, so only
    // the rest tells them apart, one or more to a block of sixty-four, with
    // the card's first, among them, last, or not there.
    void headersAlikeInTheirFirstBytes_data()
    {
        QTest::addColumn<int>("bodyLines");
        QTest::addColumn<int>("cardAt");
        QTest::addColumn<bool>("endless");
        for (const int bodyLines : {0, 1, 3})
            for (const int cardAt : {0, 1, 2, 5, 39, -1})
                for (const bool endless : {false, true})
                    QTest::addRow("%d body lines, card %d%s", bodyLines, cardAt,
                                  endless ? ", last line without its end" : "")
                        << bodyLines << cardAt << endless;
    }

    void headersAlikeInTheirFirstBytes()
    {
        QFETCH(int, bodyLines);
        QFETCH(int, cardAt);
        QFETCH(bool, endless);
        constexpr int Cards = 40;
        const auto header = [](int card) {
            return "[note0000" + std::to_string(card) + "] 2024/05/14";
        };
        std::string lines;
        for (int card = 0; card < Cards; ++card) {
            lines += header(card) + "\r\n";
            for (int line = 0; line < bodyLines; ++line)
                lines += "ab\r\n";
        }
        if (endless)
            lines.resize(lines.size() - 2);
        const std::string target = cardAt >= 0 ? header(cardAt) : "[note0000] 2024/05/14";
        std::size_t expectedShown = 0;
        const PlainLines expected = UpToLineAfterLine(lines, target, expectedShown);
        for (const BlockWidth width : {BlockWidth::Sse2, WidestBlocks()}) {
            std::size_t shown = 0;
            const PlainLines found = PlainLinesUpTo(lines, target, shown, width);
            QCOMPARE(found.bytes, expected.bytes);
            QCOMPARE(found.count, expected.count);
            QCOMPARE(shown, expectedShown);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlainLines)
#include "tst_plainlines.moc"
