#include "platform/io/LineCursor.h"
#include "store/format/CardFileBytes.h"
#include "store/merge/KeptBody.h"

#include <QTest>

#include <memory>
#include <random>
#include <string>

namespace
{

// The form read line by line, as a merge read it before.
bool KeptLineByLine(std::string_view body)
{
    for (LineCursor cursor(body); !cursor.atEnd();)
        if (IsDroppedByRewrite(cursor.next()) || !cursor.lastEndedWithCrLf())
            return false;
    return true;
}

// The body alone in a block of its own size, so a read past either end is
// one the address sanitizer sees.
bool KeptInOwnBlock(const std::string& body)
{
    const std::unique_ptr<char[]> block(new char[body.size()]);
    body.copy(block.get(), body.size());
    return KeptAsItStands({block.get(), body.size()});
}

} // namespace

class KeptBodyTest : public QObject
{
    Q_OBJECT

private slots:
    void tellsTheForm_data();
    void tellsTheForm();
    void agreesWithLineByLine_data();
    void agreesWithLineByLine();
};

void KeptBodyTest::tellsTheForm_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("kept");

    const QByteArray line("Note line that is long enough for a whole step\r\n");
    QTest::newRow("none") << QByteArray() << true;
    QTest::newRow("one line") << QByteArray("a\r\n") << true;
    QTest::newRow("lines") << line + line + "x\r\n" << true;
    QTest::newRow("LF inside a line") << line + "a\nb\r\n" + line << true;
    QTest::newRow("no end") << line + "tail" << false;
    QTest::newRow("CR alone at the end") << line + "a\r" << false;
    QTest::newRow("CR alone inside") << line + "a\rb\r\n" + line << false;
    QTest::newRow("empty first line") << "\r\n" + line << false;
    QTest::newRow("empty line between") << line + "\r\n" + line << false;
    QTest::newRow("empty last line") << line + line + "\r\n" << false;
    QTest::newRow("space line first") << " \r\n" + line << false;
    QTest::newRow("space line between") << line + " \r\n" + line << false;
    QTest::newRow("space line last") << line + line + " \r\n" << false;
    QTest::newRow("short space line") << QByteArray("a\r\n \r\n") << false;
    QTest::newRow("two spaces") << line + "  \r\n" + line << true;
    QTest::newRow("space then text") << line + " a\r\n" + line << true;
}

void KeptBodyTest::tellsTheForm()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, kept);
    QCOMPARE(KeptInOwnBlock(body.toStdString()), kept);
}

void KeptBodyTest::agreesWithLineByLine_data()
{
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("seed");

    // Short bodies go byte by byte, longer ones sixteen places a step with
    // a last run that overlaps; each length class is met many times over.
    QTest::newRow("shorter than a step") << 18 << 1;
    QTest::newRow("a few steps") << 60 << 2;
    QTest::newRow("many steps") << 300 << 3;
}

void KeptBodyTest::agreesWithLineByLine()
{
    QFETCH(int, longest);
    QFETCH(int, seed);
    std::mt19937 random(static_cast<unsigned>(seed));
    const auto below = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const char* const content[] = {"a", "b", " ", "\n"};
    // What may spoil a body wherever it goes in, or keep it as it is.
    const char* const changes[] = {"\r", "\n", "\r\n", " \r\n", "\r\n\r\n", " ", "x"};
    int kept = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string body;
        while (body.size() + 2 < std::size_t(longest)) {
            for (std::size_t piece = 0, count = 2 + below(4); piece < count; ++piece)
                body += content[below(std::size(content))];
            body += "\r\n";
        }
        // Half the bodies get a change at any place, or lose their tail.
        if (below(2) == 0) {
            const std::size_t at = below(body.size() + 1);
            if (below(8) == 0)
                body.resize(at);
            else
                body.insert(at, changes[below(std::size(changes))]);
        }
        const bool expected = KeptLineByLine(body);
        kept += expected ? 1 : 0;
        if (KeptInOwnBlock(body) != expected)
            QFAIL(qPrintable(QStringLiteral("differs for %1")
                                 .arg(QString::fromLatin1(
                                     QByteArray::fromStdString(body).toPercentEncoding()))));
    }
    // Both answers were asked for, or the comparison says little.
    QVERIFY(kept > 100);
    QVERIFY(kept < 19900);
}

QTEST_MAIN(KeptBodyTest)
#include "tst_keptbody.moc"
