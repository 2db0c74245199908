/*
 * Checks the two ways text leaves the window for the card file: a single string turned into bytes
 * without line ends, and an editor's content split into the lines it displays. The first is a
 * plain table of text and bytes. The second runs on a real QPlainTextEdit, first with wrapping
 * off, where only breaks in the text divide it, then with wrapping on, where the editor's width
 * does.
 */
#include "window/CardText.h"

#include <QPlainTextEdit>
#include <QTest>

#include <numeric>

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

class TestCardText final : public QObject
{
    Q_OBJECT

private slots:
    void cardFileBytesDropLineAndFileEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("plain") << "Anna" << QByteArray("Anna");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("brackets and spaces kept") << " [x] y " << QByteArray(" [x] y ");
        // The pieces are joined with nothing in between, and CR LF leaves no more trace than
        // either alone.
        QTest::newRow("CR, LF and CR LF dropped") << "a\rb\nc\r\nd" << QByteArray("abcd");
        QTest::newRow("byte 26 dropped")
            << QString("a") + QChar(26) + QStringLiteral("b") << QByteArray("ab");
        QTest::newRow("only a byte 26") << QString(QChar(26)) << QByteArray();
        QTest::newRow("line and paragraph separators dropped")
            << QString("a") + QChar::LineSeparator + QStringLiteral("b") +
                   QChar::ParagraphSeparator + QStringLiteral("c")
            << QByteArray("abc");
        // One character becomes two bytes, c3 a9, so byte and character counts differ.
        QTest::newRow("non-ASCII in the local encoding, UTF-8")
            << QString::fromUtf8("Ren\u00e9") << QByteArray("Ren\xc3\xa9");
    }

    void cardFileBytesDropLineAndFileEnds()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(TextForCardFile(text)), bytes);
    }

    void displayedLinesFollowTheEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Lines>("lines");

        // An empty editor gives one empty line, not an empty list.
        QTest::newRow("empty editor") << "" << Lines{""};
        QTest::newRow("one line") << "Call about the car" << Lines{"Call about the car"};
        QTest::newRow("paragraphs, empty one kept") << "a\nb\n\nc" << Lines{"a", "b", "", "c"};
        // The break opens a second line, which counts though it is empty.
        QTest::newRow("trailing line break") << "a\n" << Lines{"a", ""};
        QTest::newRow("line separator breaks the line")
            << QString("a") + QChar::LineSeparator + QStringLiteral("b") << Lines{"a", "b"};
        // Byte 26 vanishes without dividing the line, unlike the separator in the row above.
        QTest::newRow("byte 26 inside a line")
            << QString("a") + QChar(26) + QStringLiteral("b") << Lines{"ab"};
        QTest::newRow("unbroken line longer than 4096 kept whole")
            << QString(5000, 'x') << Lines{std::string(5000, 'x')};
    }

    void displayedLinesFollowTheEditor()
    {
        QFETCH(QString, text);
        QFETCH(Lines, lines);

        QPlainTextEdit editor;
        // Without wrapping the result hangs on the text alone, not on the font or the editor's
        // size; the 5000-letter row needs that to stay one line.
        editor.setLineWrapMode(QPlainTextEdit::NoWrap);
        editor.setPlainText(text);
        QCOMPARE(DisplayedLines(editor), lines);
    }

    void wrappedLineBecomesSeveralLinesLosingNothing()
    {
        QPlainTextEdit editor;
        editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor.resize(200, 100);
        editor.show();
        // Wrapping follows the viewport's width, so the editor must have its real size on screen
        // before its lines are read.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The words word0 to word59 with their spaces make 409 characters, far more than 200
        // pixels can show in one row.
        QStringList words;
        for (int i = 0; i < 60; ++i)
            words << QString("word%1").arg(i);
        const QString text = words.join(' ');
        editor.setPlainText(text);

        const Lines lines = DisplayedLines(editor);
        QVERIFY(lines.size() > 1);
        // Joined with nothing between them, the lines must give back the whole text, so the space
        // at each wrap has to be kept in one of them.
        const std::string joined = std::accumulate(lines.begin(), lines.end(), std::string());
        QCOMPARE(QByteArray::fromStdString(joined), text.toLocal8Bit());
        // Each line is what one row of the editor shows.
        const QFontMetrics metrics(editor.font());
        // The text is trimmed before measuring because the space at a wrap may hang over the edge
        // of the row.
        for (const std::string& line : lines)
            QVERIFY(metrics.horizontalAdvance(QString::fromStdString(line).trimmed()) <=
                    editor.viewport()->width());
    }
};

QTEST_MAIN(TestCardText)
#include "tst_cardtext.moc"
