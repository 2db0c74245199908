/*
 * Hands CheckedCard an ID and editor lines, and LinesUpToEmpty a stream, and compares what comes
 * back with literal expectations. CheckedCard answers with a variant: a NewCard holding the bytes
 * as the card file takes them, or a QString with the words of the refusal, and each alternative
 * has its own table and test. Qt Test runs a slot once for each row its _data twin adds, so a
 * column's name and type must agree in both.
 */
#include "shell/CardInput.h"

#include <QTest>

#include <sstream>

// A card from outside the window: checked as "Create Mib" checks the
// window's fields, and its lines read from a stream.
class TestCardInput final : public QObject
{
    Q_OBJECT
private slots:
    void cardsInCardFileBytes_data();
    void cardsInCardFileBytes();
    void refusals_data();
    void refusals();
    void linesUpToTheFirstEmptyOne_data();
    void linesUpToTheFirstEmptyOne();
};

void TestCardInput::cardsInCardFileBytes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("idBytes");
    QTest::addColumn<QList<QByteArray>>("lineBytes");
    QTest::newRow("plain") << "Anna" << QStringList{"one", "two"} << QByteArray("Anna")
                           << QList<QByteArray>{"one", "two"};
    // The first empty line ends the card, so "not this" is dropped as well, although it has text.
    QTest::newRow("up to the first empty line") << "Anna" << QStringList{"one", "", "not this"}
                                                << QByteArray("Anna") << QList<QByteArray>{"one"};
    // The limit counts characters, not bytes: 1 + 18 + 1 make 20 and pass, though UTF-8 needs 2 +
    // 18 + 2 = 22 bytes. The byte literal is split after \xa9 because a hex escape would swallow
    // the digits that follow.
    QTest::newRow("20 characters, some of two bytes")
        << QStringLiteral("\u00e9123456789012345678\u00e9") << QStringList{"x"}
        << QByteArray("\xc3\xa9"
                      "123456789012345678"
                      "\xc3\xa9")
        << QList<QByteArray>{"x"};
    // As the window writes an editor line: the bytes that would end it go.
    QTest::newRow("a Ctrl-Z in a line") << "Anna"
                                        << QStringList{QStringLiteral("a\x1A"
                                                                      "b")}
                                        << QByteArray("Anna") << QList<QByteArray>{"ab"};
}

void TestCardInput::cardsInCardFileBytes()
{
    QFETCH(QString, id);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, idBytes);
    QFETCH(QList<QByteArray>, lineBytes);
    const std::variant<NewCard, QString> checked = CheckedCard(id, lines);
    // QFAIL leaves the slot, so std::get below is reached with a NewCard in the variant.
    if (const QString* refusal = std::get_if<QString>(&checked))
        QFAIL(qPrintable(*refusal));
    const NewCard& card = std::get<NewCard>(checked);
    QCOMPARE(QByteArray::fromStdString(card.id), idBytes);
    QList<QByteArray> written;
    for (const std::string& line : card.lines)
        written << QByteArray::fromStdString(line);
    QCOMPARE(written, lineBytes);
}

void TestCardInput::refusals_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("words");
    const QString breaking = QStringLiteral("The Mib ID holds a line break or a Ctrl-Z character.");
    // The ID is looked at first, as the window does.
    QTest::newRow("no ID, no lines") << "" << QStringList() << "Mib ID needed!!!";
    QTest::newRow("no lines") << "Anna" << QStringList() << "No data entered!!!";
    QTest::newRow("empty first line") << "Anna" << QStringList{"", "two"} << "No data entered!!!";
    // The Ctrl-Z is dropped before the line is tested for emptiness, so nothing is left of it.
    QTest::newRow("first line only a Ctrl-Z")
        << "Anna" << QStringList{QStringLiteral("\x1A")} << "No data entered!!!";
    // One character over the limit that the 20-character row above meets exactly.
    QTest::newRow("21 characters") << "123456789012345678901" << QStringList{"x"}
                                   << "The Mib ID is longer than 20 characters.";
    QTest::newRow("LF") << "A\nB" << QStringList{"x"} << breaking;
    QTest::newRow("CR") << "A\rB" << QStringList{"x"} << breaking;
    // The literal is split since B is a hex digit and would join the escape.
    QTest::newRow("Ctrl-Z") << QStringLiteral("A\x1A"
                                              "B")
                            << QStringList{"x"} << breaking;
    // U+2028 breaks a line as well, and is refused in the same words.
    QTest::newRow("line separator") << QStringLiteral("A\u2028B") << QStringList{"x"} << breaking;
}

void TestCardInput::refusals()
{
    QFETCH(QString, id);
    QFETCH(QStringList, lines);
    QFETCH(QString, words);
    const std::variant<NewCard, QString> checked = CheckedCard(id, lines);
    QVERIFY(std::holds_alternative<QString>(checked));
    QCOMPARE(std::get<QString>(checked), words);
}

void TestCardInput::linesUpToTheFirstEmptyOne_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("nothing") << QByteArray() << QStringList() << QByteArray();
    QTest::newRow("LF and CR LF") << QByteArray("one\ntwo\r\n") << QStringList{"one", "two"}
                                  << QByteArray();
    QTest::newRow("no end on the last line")
        << QByteArray("one\ntwo") << QStringList{"one", "two"} << QByteArray();
    // The empty line is consumed but not returned: the stream then stands at "rest", past the
    // second LF.
    QTest::newRow("stops at the empty line")
        << QByteArray("one\n\nrest\n") << QStringList{"one"} << QByteArray("rest\n");
    // The CR is taken off before the test for emptiness, so a bare CR LF ends the reading too.
    QTest::newRow("an empty CR LF line")
        << QByteArray("one\r\n\r\nrest") << QStringList{"one"} << QByteArray("rest");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9\n")
                           << QStringList{QStringLiteral("caf\u00e9")} << QByteArray();
}

void TestCardInput::linesUpToTheFirstEmptyOne()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, left);
    std::istringstream in(input.toStdString());
    QCOMPARE(LinesUpToEmpty(in), lines);
    // Reads the stream's buffer directly, without skipping white space, so the LF after "rest" is
    // kept; this also works once the stream has reached its end.
    const std::string rest(std::istreambuf_iterator<char>(in), {});
    QCOMPARE(QByteArray::fromStdString(rest), left);
}

QTEST_APPLESS_MAIN(TestCardInput)
#include "tst_cardinput.moc"
