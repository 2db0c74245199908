/*
 * Opens the reminder window on a card file whose lines mix ASCII, Windows-1252 and UTF-8, and
 * checks what the list, the editor and the file then hold. Before each test init() writes the file
 * into a fresh folder and builds the window over it, so the test that deletes a card cannot affect
 * the others. The expected texts follow one rule: a line that is valid UTF-8 is shown as UTF-8,
 * any other line is read whole as Windows-1252.
 */
#include "window/fVisible.h"

#include "tests/platform/dialogs/ModalBoxCatcher.h"
#include "tests/store/CardFolder.h"
#include "tests/window/ReminderWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace
{
// A card file written on Windows in its ANSI code page, with cards added
// later as UTF-8, so old and new lines sit side by side.
const QByteArray Anna = "[Anna] 2001/05/14\r\n"
                        "Call about the car\r\n";
// The header's \xe9 is followed by ], not by a continuation byte, so that line fails as UTF-8 and
// is read as Windows-1252. The Salle line is valid UTF-8, so this one card needs both readings.
const QByteArray Cafe = "[Caf\xe9] 14/05/2001\r\n"
                        "R\xe9union \xe0 9h\r\n"
                        "Salle \xc3\xa9t\xc3\xa9\r\n"
                        "\x93Tickets\x94 \x80 20\r\n";
// The last line ends on \xc3, a lead byte with no continuation byte after it. That makes the whole
// line invalid UTF-8, so even its sound \xc3\xaf is expected as two characters.
const QByteArray Zoe = "[Zo\xc3\xab] 2001/05/15\r\n"
                       "No\xc3\xabl \xe2\x82\xac\r\n"
                       "na\xc3\xafve caf\xc3\r\n";
// Built from the arrays above, so it must stay below them: these globals are initialised in the
// order they are defined.
const QByteArray MigratedFile = " \r\n" + Anna + Cafe + Zoe;
} // namespace

class TestMigratedFile final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listShowsEachHeaderByItsEncoding();
    void editorShowsEachLineByItsEncoding_data();
    void editorShowsEachLineByItsEncoding();
    void deletingAWindowsCardKeepsEveryOtherByte();

private:
    QByteArray cardFile() const { return cards_->bytes(); }

    template <class Control> Control* control(const char* name) const
    {
        // A missing control ends the run here, so callers use the pointer without a null check.
        auto* found = form_->findChild<Control*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QAbstractItemView* list() const { return control<QAbstractItemView>("ListBox1"); }
    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Memo1"); }
    QStringList entries() const { return Entries(*list()); }
    void selectRow(int row) const { ClickRow(*list(), row); }

    std::unique_ptr<CardFolder> cards_;
    std::unique_ptr<ModalBoxCatcher> boxes_;
    std::unique_ptr<TViewableForm> form_;
};

void TestMigratedFile::init()
{
    cards_ = std::make_unique<CardFolder>();
    cards_->write(MigratedFile);
    boxes_ = std::make_unique<ModalBoxCatcher>();
    form_ = ShowWindowOn(*cards_);
    QVERIFY(form_);
}

void TestMigratedFile::cleanup()
{
    // The reverse of init(): the window goes before the box catcher and the folder it was opened
    // on.
    form_.reset();
    boxes_.reset();
    cards_.reset();
}

void TestMigratedFile::listShowsEachHeaderByItsEncoding()
{
    const QStringList shown{"[Anna] 2001/05/14", QString::fromUtf16(u"[Caf\u00e9] 14/05/2001"),
                            QString::fromUtf16(u"[Zo\u00eb] 2001/05/15")};
    QCOMPARE(entries(), shown);

    // A screen reader reads the entries as they are shown.
    QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(list());
    QVERIFY(listInterface);
    QStringList heard;
    for (int i = 0; i < listInterface->childCount(); ++i) {
        const QAccessibleInterface* entry = listInterface->child(i);
        if (entry->role() == QAccessible::ListItem)
            heard << entry->text(QAccessible::Name);
    }
    QCOMPARE(heard, shown);
}

void TestMigratedFile::editorShowsEachLineByItsEncoding_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("body");

    QTest::newRow("ASCII card") << 0 << "Call about the car";
    QTest::newRow("Windows card with a UTF-8 line")
        << 1
        << QString::fromUtf16(u"R\u00e9union \u00e0 9h\nSalle \u00e9t\u00e9\n"
                              u"\u201cTickets\u201d \u20ac 20");
    QTest::newRow("UTF-8 card with a cut line")
        << 2 << QString::fromUtf16(u"No\u00ebl \u20ac\nna\u00c3\u00afve caf\u00c3");
}

void TestMigratedFile::editorShowsEachLineByItsEncoding()
{
    QFETCH(int, row);
    QFETCH(QString, body);

    selectRow(row);
    QCOMPARE(editor()->toPlainText(), body);
    QCOMPARE(boxes_->boxes().size(), 0);
}

void TestMigratedFile::deletingAWindowsCardKeepsEveryOtherByte()
{
    selectRow(1);
    QTest::mouseClick(control<QAbstractButton>("ktBevelButton3"), Qt::LeftButton);

    QCOMPARE(boxes_->boxes().size(), 0);
    QCOMPARE(entries(),
             QStringList({"[Anna] 2001/05/14", QString::fromUtf16(u"[Zo\u00eb] 2001/05/15")}));
    // Only the card and the blank opening line, which every deletion drops, are gone.
    QCOMPARE(cardFile(), Anna + Zoe);

    // Zoe was row 2 and has moved up to row 1; the text must be unchanged, cut line included.
    selectRow(1);
    QCOMPARE(editor()->toPlainText(),
             QString::fromUtf16(u"No\u00ebl \u20ac\nna\u00c3\u00afve caf\u00c3"));
}

QTEST_MAIN(TestMigratedFile)
#include "tst_migratedfile.moc"
