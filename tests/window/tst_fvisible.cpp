/*
 * Drives the card window the way a user does, by clicks and keys, and checks what it shows, what
 * bytes the card file holds and which message boxes came up. The WindowFixture base supplies the
 * window, the path of the card file and the caught boxes, made ready by init() and put away by
 * cleanup(). Most tests call openForm() with the starting bytes of the file, act, and then
 * compare. Tests that need a say in what happens before the window is made or shown write the
 * file, call MakeWindow() and then show the window themselves. FaultSeam makes file calls fail on
 * demand and records them for counting.
 */
#include "window/fVisible.h"

#include "tests/platform/io/FaultSeam.h"
#include "tests/window/WindowFixture.h"
#include "window/CardBook.h"
#include "window/CardListModel.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

// Declared ahead because FocusMove takes the test object by reference and has to be known before
// the data functions use it.
class TestViewableForm;
// Something the user does that may move the focus.
using FocusMove = std::function<void(TestViewableForm&)>;
// A test column's type must be known to Qt's meta-type system. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(FocusMove)

namespace
{
// The bytes openForm() starts from when a test names none. The line gives no entry in the list,
// and it stays in the file when a card is added, so the files expected after a create begin with
// it.
const QByteArray NewFile = " \r\n";

// Uses the short format of the system locale, so the expected stamp varies with the machine. The
// dates in the sample cards are plain text and do not go through it.
QString Today()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

// The header line a newly created card should have, without its line end: "Anna" gives "[Anna] "
// and then today's date. Both parts are encoded in the local 8-bit encoding because the result is
// compared with the raw bytes of the file.
QByteArray Header(const QString& id)
{
    return "[" + id.toLocal8Bit() + "] " + Today().toLocal8Bit();
}

// Where the editor puts a paragraph's first line, measured from the layout;
// no alignment when the line is too full to tell.
Qt::Alignment AlignmentShown(const QTextDocument& document, const QTextBlock& block)
{
    // Called for its effect, not its result: a plain text document lays its blocks out only when
    // asked, and without this the block might have no line to look at yet.
    document.documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineAt(0);
    // The offset is the gap left of the text and the room is all the unused width of the line.
    // With 100 pixels of room, left alignment gives an offset near 0, centring near 50 and right
    // alignment near 100.
    const qreal offset = line.naturalTextRect().left() - line.x();
    const qreal room = line.width() - line.naturalTextWidth();
    // At 20 pixels of room the three offsets are 0, 10 and 20, well apart for the tolerance of 1
    // used below. With less room they draw together until one offset would fit two alignments.
    if (room < 20)
        return {};
    if (offset < 1)
        return Qt::AlignLeft;
    if (qAbs(offset - room / 2) <= 1)
        return Qt::AlignHCenter;
    if (qAbs(offset - room) <= 1)
        return Qt::AlignRight;
    // The text starts at none of the three places. The empty value equals no alignment the tests
    // expect, so their comparison fails.
    return {};
}

int Count(const QListView* list)
{
    return list->model()->rowCount();
}

// Gives -1 when no entry is current, as that is the row of an invalid index.
int CurrentRow(const QListView* list)
{
    return list->currentIndex().row();
}
} // namespace

// A slot with a _data twin runs once for each row of it. The fixture is a private base, yet the
// FocusMove lambdas can use its members through their parameter, because they are written inside a
// member function of this class.
class TestViewableForm final : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(). The tests that look at a box's caption expect this same
    // name.
    void initTestCase() { QCoreApplication::setApplicationName("Tindalor"); }
    // Qt Test calls init() and cleanup() around each data row too, so a test must not count on
    // what an earlier row left behind.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void makingTheWindowTouchesNoFile();
    void controlsAreMadeAtTheFirstShowing_data();
    void controlsAreMadeAtTheFirstShowing();
    void windowHasItsFixedFrame();
    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void tabOrderRunsThroughTheFields();
    void firstShowingCentresLaterShowingsKeepThePlace();

    void createWritesTheCard_data();
    void createWritesTheCard();
    void wrappedNoteIsWrittenAsTheEditorShowsIt();
    void createWithMissingInputShowsWhy_data();
    void createWithMissingInputShowsWhy();
    void doubleClickOnCreateAddsThenAsksForAnId();
    void createStampsTodayEvenWhenTheStampIsOld();
    void idFieldTakesTwentyCharacters_data();
    void idFieldTakesTwentyCharacters();

    void selectShowsTheBody_data();
    void selectShowsTheBody();
    void alignmentHoldsForTheWholeEditor_data();
    void alignmentHoldsForTheWholeEditor();
    void longBodyLineIsShownWhole();

    void deleteRemovesTheCardsTheFileLost_data();
    void deleteRemovesTheCardsTheFileLost();
    void eachChoiceIsReadOnce_data();
    void eachChoiceIsReadOnce();
    void deleteWithoutSelectionDoesNothing();
    void doubleClickOnDeleteDeletesOnce();

    void focusMovingIntoTheIdFieldClearsTheEditor_data();
    void focusMovingIntoTheIdFieldClearsTheEditor();
    void dateStampFollowsActivationFromTheProgramsWindows();

    void nonUtf8HeaderSurvivesSelectAndDelete();
    void readOnlyCardFileShowsErrorsAndWindowStaysUsable();
    void failedSelectKeepsTheBodyShown();
    void failedAddKeepsTheIdAndTheNote();
    void cardFileThatCannotBeOpenedStillGivesAWindow();

    void contactMessageNamesTheMaker();
    void hideAndCloseBoxOnlyHide_data();
    void hideAndCloseBoxOnlyHide();
    void exitEndsTheApplication();

private:
    // Hides the base's function of the same name to give it a default file. The call must name the
    // base, or this function would call itself without end.
    void openForm(const QByteArray& initialFile = NewFile) { WindowFixture::openForm(initialFile); }
    // The field is hidden even while the window is shown, so tests read and set its text directly
    // instead of typing into it.
    QLineEdit* dateField() const { return control<QLineEdit>("Edit2"); }
    void doubleClick(const char* button) const;
    void typeNote(const QStringList& lines) const;
    void paste(QWidget* field, const QString& text) const;
    void switchToAnotherApplicationAndBack() const;
};

// Through the window, so the second press turns into a double click as it
// does when a person makes it.
void TestViewableForm::doubleClick(const char* button) const
{
    const QWidget* target = control<QWidget>(button);
    // The event goes to the native window, so the button's centre is first turned into window
    // coordinates. The native window exists only once the form has been shown, so call this after
    // openForm().
    QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, {},
                       target->mapTo(form_.get(), target->rect().center()));
}

// Types the lines with Return between them and none after the last: {"a", "b", "", "c"} makes four
// lines, the third of them empty, and an empty list types nothing. The keys are handed to the
// editor itself, so the focus need not be there and does not move.
void TestViewableForm::typeNote(const QStringList& lines) const
{
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), lines[i]);
    }
}

// Goes through the clipboard and Ctrl+V so that the field's own handling of pasted text runs,
// which setting the text would pass by. Whatever the clipboard held is replaced.
void TestViewableForm::paste(QWidget* field, const QString& text) const
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// What the window system reports when the user activates another program's
// window and then this one again.
void TestViewableForm::switchToAnotherApplicationAndBack() const
{
    QWindowSystemInterface::handleWindowActivated(nullptr);
    // Keeps the two activations apart: the window must have noticed that it is inactive before it
    // is activated again, or there might be no change for it to react to.
    QTRY_VERIFY(!form_->isActiveWindow());
    QWindowSystemInterface::handleWindowActivated(form_->windowHandle(),
                                                  Qt::ActiveWindowFocusReason);
    QTRY_VERIFY(form_->isActiveWindow());
}

// Opening the book is the program body's: making a window reads, merges and
// makes no file.
void TestViewableForm::makingTheWindowTouchesNoFile()
{
    CardBook book(cards_->data());
    const TViewableForm form(&book);
    QVERIFY(!QFileInfo::exists(cardFilePath()));
    QCOMPARE(book.cards()->rowCount(), 0);
}

void TestViewableForm::controlsAreMadeAtTheFirstShowing_data()
{
    QTest::addColumn<bool>("plainShow");
    QTest::newRow("Show()") << false;
    QTest::newRow("QWidget::show()") << true;
}

// A run that leaves the window in the tray draws nothing, yet the cards are
// read at the start; any way of showing the window makes its controls.
void TestViewableForm::controlsAreMadeAtTheFirstShowing()
{
    QFETCH(bool, plainShow);

    writeCardFile(TwoCards);
    form_ = MakeWindow(cards_->data());
    QVERIFY(form_->findChildren<QWidget*>().isEmpty());
    // With the file gone, the entries checked below can only come from what was read when the
    // window was made.
    QFile::remove(cardFilePath());

    if (plainShow) {
        form_->QWidget::show();
        // A plain show() does not ask for activation, and the wait below needs the window to
        // become active.
        form_->activateWindow();
    } else {
        form_->Show();
    }
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(entries(), (QStringList{"[Anna] 2001/05/14", "[Bob] 2001/05/15"}));
    QCOMPARE(QApplication::focusWidget(), idField());
    // QRect::center() rounds to whole pixels, so a window 309 high may lie one pixel off the
    // middle of a screen with an even height.
    QVERIFY((form_->geometry().center() - form_->screen()->geometry().center()).manhattanLength() <=
            1);
}

void TestViewableForm::windowHasItsFixedFrame()
{
    openForm(TwoCards);
    QCOMPARE(form_->windowTitle(), QString("OLM' Desktop Tindalor"));
    QCOMPARE(form_->size(), QSize(620, 309));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form_->font().family(), QString("MS Sans Serif"));
    QCOMPARE(form_->font().pixelSize(), 11);
    QVERIFY(!dateField()->isVisible());
    QCOMPARE(QApplication::focusWidget(), idField());
    // Row 1 exists because the window was opened with two cards. With the default file the index
    // would be invalid and its rectangle empty.
    QCOMPARE(list()->visualRect(list()->model()->index(1, 0)).height(), 13);
    // No card is chosen and the editor is empty, so both bars are there without any text that
    // needs scrolling.
    QVERIFY(editor()->horizontalScrollBar()->isVisible());
    QVERIFY(editor()->verticalScrollBar()->isVisible());
}

void TestViewableForm::controlsSitWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("cursor");

    // The cursor column is a plain int, so the shapes are turned into ints here and the test
    // converts the widget's shape in the same way.
    const int hand = Qt::PointingHandCursor;
    const int arrow = Qt::ArrowCursor;
    const int beam = Qt::IBeamCursor;
    QTest::newRow("background") << "TileImage1" << QRect(0, 0, 620, 309) << "" << arrow;
    // Labels size themselves to their caption: only their place is fixed.
    QTest::newRow("tel. key label") << "Label3D1" << QRect(4, 4, 0, 0) << "" << arrow;
    QTest::newRow("names label") << "Label3D2" << QRect(448, 24, 0, 0) << "" << arrow;
    QTest::newRow("reminder label") << "Label3D3" << QRect(116, 24, 0, 0) << "" << arrow;
    QTest::newRow("hide") << "ktBevelButton1" << QRect(12, 280, 90, 25)
                          << "This will only hide the Reminder (Not terminate it)" << hand;
    QTest::newRow("create") << "ktBevelButton2" << QRect(187, 280, 90, 27)
                            << "First enter the Mib ID, Date and then data to add a Mib" << hand;
    QTest::newRow("delete") << "ktBevelButton3" << QRect(361, 280, 90, 25)
                            << "First click on the Mib ID before deleting" << hand;
    QTest::newRow("exit") << "ktBevelButton4" << QRect(536, 280, 77, 25)
                          << "This will close this program and it will have to be loaded again!"
                          << hand;
    QTest::newRow("left") << "TransparentButton1" << QRect(108, 256, 25, 21)
                          << "Left Justify the text." << hand;
    QTest::newRow("centre") << "TransparentButton2" << QRect(148, 256, 25, 21) << "Center the text."
                            << hand;
    QTest::newRow("right") << "TransparentButton3" << QRect(188, 256, 25, 21)
                           << "Right Justify the text." << hand;
    QTest::newRow("contact") << "TransparentButton4" << QRect(588, 4, 25, 21) << "" << arrow;
    QTest::newRow("list") << "ListBox1" << QRect(400, 40, 205, 233)
                          << "This area is where previously entered mibs are displayed" << arrow;
    QTest::newRow("ID") << "Edit1" << QRect(44, 0, 233, 21)
                        << "Enter a unique ID (upto 40 characters long)" << beam;
    QTest::newRow("date") << "Edit2" << QRect(320, 0, 85, 21) << "" << beam;
    QTest::newRow("editor") << "Memo1" << QRect(4, 40, 385, 205) << "" << arrow;
}

void TestViewableForm::controlsSitWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, hint);
    QFETCH(int, cursor);

    openForm();
    // The Latin-1 copy of the name lives until the end of this statement, so the pointer into it
    // holds for the whole call.
    const QWidget* widget = control<QWidget>(name.toLatin1().constData());
    // A rectangle without width and height marks a label: QRect(4, 4, 0, 0) checks only that the
    // widget stands at (4, 4). The other rows check the size as well.
    if (geometry.isEmpty())
        QCOMPARE(widget->pos(), geometry.topLeft());
    else
        QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->toolTip(), hint);
    QCOMPARE(int(widget->cursor().shape()), cursor);
}

// The stops form a ring of three: ID field, list, editor and back to the ID field. The buttons and
// the hidden date field are not among them. Each Tab is sent to the widget that has just been
// found to hold the focus.
void TestViewableForm::tabOrderRunsThroughTheFields()
{
    openForm();
    QCOMPARE(QApplication::focusWidget(), idField());
    QTest::keyClick(idField(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list());
    QTest::keyClick(list(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), editor());
    QTest::keyClick(editor(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), idField());
    QVERIFY(editor()->toPlainText().isEmpty());
}

void TestViewableForm::firstShowingCentresLaterShowingsKeepThePlace()
{
    openForm();
    const QRect screen = form_->screen()->geometry();
    QVERIFY((form_->geometry().center() - screen.center()).manhattanLength() <= 1);

    // Well away from the centre, so that centring the window a second time could not pass for
    // keeping its place.
    const QPoint elsewhere = form_->pos() + QPoint(-37, 23);
    form_->move(elsewhere);
    click("ktBevelButton1");
    QVERIFY(!form_->isVisible());
    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(form_->pos(), elsewhere);
}

// The ID is entered in two parts, first the typed one and then the pasted one, and so is the note.
// The last two columns hold what should reach the file: the ID as it stands in the header, and the
// body with the file's line ends.
void TestViewableForm::createWritesTheCard_data()
{
    QTest::addColumn<QString>("typedId");
    QTest::addColumn<QString>("pastedId");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("one line") << "Anna"
                              << "" << QStringList{"Call about the car"} << ""
                              << "Anna" << QByteArray("Call about the car\r\n");
    // Of the four lines typed, only "a" and "b" are written: the empty third line ends the note,
    // and "c" below it is left out.
    QTest::newRow("stops at the first empty line") << "Bob"
                                                   << "" << QStringList{"a", "b", "", "c"} << ""
                                                   << "Bob" << QByteArray("a\r\nb\r\n");
    // The ID's own brackets are kept inside those of the header, which then begins with "[[x]]".
    QTest::newRow("brackets in the ID and the note") << "[x]"
                                                     << "" << QStringList{"see [x]"} << ""
                                                     << "[x]" << QByteArray("see [x]\r\n");
    // CR LF and a lone LF each count as one break, so the text gives three lines, and byte 26
    // after "two" leaves no trace.
    QTest::newRow("pasted line breaks become lines, byte 26 dropped")
        << "Cy"
        << "" << QStringList{} << QString("one\r\ntwo") + QChar(26) + QStringLiteral("\nthree")
        << "Cy" << QByteArray("one\r\ntwo\r\nthree\r\n");
    QTest::newRow("pasted line separator ends a line")
        << "Di"
        << "" << QStringList{} << QString("up") + QChar::LineSeparator + QStringLiteral("down")
        << "Di" << QByteArray("up\r\ndown\r\n");
    // "E" is typed, then "v", "a" and "l" are pasted with a line break, byte 26 and a paragraph
    // separator among them. What stays is "Eval".
    QTest::newRow("line breaks and byte 26 pasted into the ID dropped")
        << "E" << QString("v\r\na") + QChar(26) + QChar::ParagraphSeparator + QStringLiteral("l")
        << QStringList{"x"} << ""
        << "Eval" << QByteArray("x\r\n");
}

void TestViewableForm::createWritesTheCard()
{
    QFETCH(QString, typedId);
    QFETCH(QString, pastedId);
    QFETCH(QStringList, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, id);
    QFETCH(QByteArray, body);

    openForm(TwoCards);
    // The ID comes before the note because a click into the ID field clears the editor. In the
    // other order the note would be lost before it could be written.
    QTest::mouseClick(idField(), Qt::LeftButton);
    QTest::keyClicks(idField(), typedId);
    if (!pastedId.isEmpty())
        paste(idField(), pastedId);
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    typeNote(typed);
    if (!pasted.isEmpty())
        paste(editor(), pasted);
    click("ktBevelButton2");

    QCOMPARE(messages(), QStringList());
    // The new card is appended and the bytes before it stay as they were.
    QCOMPARE(cardFile(), TwoCards + Header(id) + "\r\n" + body);
    QCOMPARE(Count(list()), 3);
    QCOMPARE(entries().at(2), QString::fromLocal8Bit(Header(id)));
    // A create that succeeds empties both fields and puts the focus back in the ID field, ready
    // for the next card. One that is refused or fails keeps them, as later tests check.
    QVERIFY(editor()->toPlainText().isEmpty());
    QVERIFY(idField()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), idField());
}

void TestViewableForm::wrappedNoteIsWrittenAsTheEditorShowsIt()
{
    openForm();
    // The run of 5000 letters has no space to wrap at and is far wider than the editor, so it has
    // to be broken inside the word. The words after it add breaks at spaces.
    const QString text = QString(5000, 'x') + " and a few words after it";
    QTest::keyClicks(idField(), "Long");
    paste(editor(), text);
    click("ktBevelButton2");

    QCOMPARE(messages(), QStringList());
    const QByteArray header = Header("Long") + "\r\n";
    QVERIFY(cardFile().startsWith(NewFile + header));
    // Splitting at LF leaves a CR at the end of each line, and an empty last piece after the final
    // LF.
    const QList<QByteArray> body = cardFile().mid(NewFile.size() + header.size()).split('\n');
    // One written line would give two pieces, the line and the empty rest. More than two shows
    // that the text was really broken up.
    QVERIFY(body.size() > 2);
    QVERIFY(body.last().isEmpty());
    QByteArray joined;
    const QFontMetrics metrics(editor()->font());
    for (const QByteArray& line : body.mid(0, body.size() - 1)) {
        QVERIFY(line.endsWith('\r'));
        const QByteArray shown = line.chopped(1);
        QVERIFY(!shown.isEmpty());
        // Trimmed before measuring, because a space at a wrap belongs to the line but may hang
        // over the edge of the view.
        QVERIFY(metrics.horizontalAdvance(QString::fromLocal8Bit(shown).trimmed()) <=
                editor()->viewport()->width());
        joined += shown;
    }
    // Joined again, the lines give back the whole text, so no character was lost or added at a
    // wrap, spaces included.
    QCOMPARE(joined, text.toLocal8Bit());
}

void TestViewableForm::createWithMissingInputShowsWhy_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("note");
    QTest::addColumn<QString>("message");

    // With both missing only the ID is asked for, so the ID is checked before the note.
    QTest::newRow("no ID, no note") << "" << QStringList{} << "Mib ID needed!!!";
    QTest::newRow("no ID, with a note") << "" << QStringList{"text"} << "Mib ID needed!!!";
    QTest::newRow("no note") << "Anna" << QStringList{} << "No data entered!!!";
    // A note ends at its first empty line, so nothing is left to write here although there is text
    // further down.
    QTest::newRow("empty first line, text below")
        << "Anna" << QStringList{"", "text"} << "No data entered!!!";
}

void TestViewableForm::createWithMissingInputShowsWhy()
{
    QFETCH(QString, id);
    QFETCH(QStringList, note);
    QFETCH(QString, message);

    openForm(TwoCards);
    QTest::keyClicks(idField(), id);
    typeNote(note);
    click("ktBevelButton2");

    QCOMPARE(messages(), QStringList{message});
    // The comparison above leaves the test when it fails, so there is one box to take here.
    const CaughtBox& box = boxes_->boxes().first();
    QCOMPARE(box.caption, QString("Tindalor"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    // A refused create changes nothing: file, list, ID and note are all as they were before the
    // click.
    QCOMPARE(cardFile(), TwoCards);
    QCOMPARE(Count(list()), 2);
    QCOMPARE(idField()->text(), id);
    QCOMPARE(editor()->toPlainText(), note.join('\n'));
}

void TestViewableForm::doubleClickOnCreateAddsThenAsksForAnId()
{
    openForm();
    QTest::keyClicks(idField(), "Anna");
    typeNote({"Call about the car"});
    doubleClick("ktBevelButton2");

    // The first press adds the card and empties the fields, so the second finds no ID and asks for
    // one. The file and the list therefore gain one card, not two.
    QCOMPARE(messages(), QStringList{"Mib ID needed!!!"});
    QCOMPARE(cardFile(), NewFile + Header("Anna") + "\r\nCall about the car\r\n");
    QCOMPARE(Count(list()), 1);
}

void TestViewableForm::createStampsTodayEvenWhenTheStampIsOld()
{
    openForm();
    QCOMPARE(dateField()->text(), Today());
    // A window left open since yesterday.
    dateField()->setText("1999/12/31");
    QTest::keyClicks(idField(), "Anna");
    typeNote({"x"});
    click("ktBevelButton2");

    // The stamp is taken from the clock when the button is pressed, not from the date field, which
    // still held the old date.
    QCOMPARE(cardFile(), NewFile + Header("Anna") + "\r\nx\r\n");
}

void TestViewableForm::idFieldTakesTwentyCharacters_data()
{
    QTest::addColumn<bool>("pasting");
    QTest::newRow("typed") << false;
    QTest::newRow("pasted") << true;
}

void TestViewableForm::idFieldTakesTwentyCharacters()
{
    QFETCH(bool, pasting);

    openForm();
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    if (pasting)
        paste(idField(), typed);
    else
        QTest::keyClicks(idField(), typed);
    // Of the 26 letters the first 20 stay, "a" to "t", whether they come key by key or in one
    // paste.
    QCOMPARE(idField()->text(), typed.left(20));
}

void TestViewableForm::selectShowsTheBody_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("arrow keys") << true;
}

void TestViewableForm::selectShowsTheBody()
{
    QFETCH(bool, byKeyboard);

    openForm(TwoCards);
    choose(0);
    // The line ends of the file become breaks between lines, and the one after the last body line
    // adds no empty line to the editor.
    QCOMPARE(editor()->toPlainText(), QString("Call about the car\nBring the papers"));

    if (byKeyboard)
        QTest::keyClick(list(), Qt::Key_Down);
    else
        choose(1);
    QCOMPARE(CurrentRow(list()), 1);
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    // Choosing a card only reads: the file keeps its bytes.
    QCOMPARE(cardFile(), TwoCards);
}

void TestViewableForm::alignmentHoldsForTheWholeEditor_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("alignment");

    QTest::newRow("left") << "TransparentButton1" << int(Qt::AlignLeft);
    QTest::newRow("centre") << "TransparentButton2" << int(Qt::AlignHCenter);
    QTest::newRow("right") << "TransparentButton3" << int(Qt::AlignRight);
}

void TestViewableForm::alignmentHoldsForTheWholeEditor()
{
    QFETCH(QString, button);
    QFETCH(int, alignment);

    openForm(TwoCards);
    // Away from the default first, so the left button has something to undo.
    click(button == QStringLiteral("TransparentButton1") ? "TransparentButton3"
                                                         : "TransparentButton1");
    choose(0);
    // The alignment is set while one text is shown. The steps after it empty the editor and load
    // two other bodies, so the alignment must hold for text that was not there when the button was
    // pressed.
    click(button.toLatin1().constData());
    QTest::mouseClick(idField(), Qt::LeftButton);
    QVERIFY(editor()->toPlainText().isEmpty());
    choose(1);
    choose(0);

    const QTextDocument* document = editor()->document();
    // Both paragraphs of the first card are looked at, because an alignment given to just one of
    // them would pass if only that one were checked.
    QCOMPARE(document->blockCount(), 2);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        QCOMPARE(int(AlignmentShown(*document, block)), alignment);
}

void TestViewableForm::longBodyLineIsShownWhole()
{
    const QByteArray line(5000, 'y');
    openForm(NewFile + "[Long] 2001/05/14\r\n" + line + "\r\nshort\r\n");
    choose(0);
    // On the screen the long line wraps, but toPlainText() gives a line break only between
    // paragraphs, so one line of the file must have become one paragraph.
    QCOMPARE(editor()->toPlainText(), QString::fromLatin1(line + "\nshort"));
}

// The row column is the entry chosen before Delete is pressed. A negative selectedAfter means that
// no entry may be chosen afterwards.
void TestViewableForm::deleteRemovesTheCardsTheFileLost_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("entriesAfter");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<int>("selectedAfter");

    QTest::newRow("first of two") << TwoCards << 0 << QStringList{"[Bob] 2001/05/15"}
                                  << QByteArray("[Bob] 2001/05/15\r\nBirthday on Friday\r\n") << -1;
    QTest::newRow("last of two")
        << TwoCards << 1 << QStringList{"[Anna] 2001/05/14"}
        << QByteArray("[Anna] 2001/05/14\r\nCall about the car\r\nBring the papers\r\n") << -1;
    // Both cards with the header go; the list must not lose Bob instead.
    const QByteArray twins = "[A] d\r\nx\r\n[B] d\r\ny\r\n[A] d\r\nz\r\n";
    QTest::newRow("shared header, first chosen")
        << twins << 0 << QStringList{"[B] d"} << QByteArray("[B] d\r\ny\r\n") << -1;
    QTest::newRow("shared header, second chosen")
        << twins << 2 << QStringList{"[B] d"} << QByteArray("[B] d\r\ny\r\n") << -1;
    // The second header ends the skip of the first card and stays.
    QTest::newRow("shared header, back to back")
        << QByteArray("[A] d\r\nx\r\n[A] d\r\nz\r\n[B] d\r\n") << 1 << QStringList{"[A] d", "[B] d"}
        << QByteArray("[A] d\r\nz\r\n[B] d\r\n") << -1;

    // Far apart in a long list, both twins go and every other entry stays.
    QByteArray longFile;
    QStringList longEntries;
    for (int i = 0; i < 3000; ++i) {
        // Entries 7 and 2500 share a header. The others carry their own number, such as "[C8] d",
        // so a wrong entry taken out of the list would be noticed.
        const QByteArray header =
            i == 7 || i == 2500 ? "[Twin] d" : "[C" + QByteArray::number(i) + "] d";
        longFile += header + "\r\nbody\r\n";
        if (i != 7 && i != 2500)
            longEntries << QString::fromLatin1(header);
    }
    QByteArray longAfter = longFile;
    // Replaces every occurrence, so the expected file lacks both twins although only the one in
    // row 7 is chosen.
    longAfter.replace("[Twin] d\r\nbody\r\n", "");
    QTest::newRow("shared header in a long list")
        << longFile << 7 << longEntries << longAfter << -1;
}

void TestViewableForm::deleteRemovesTheCardsTheFileLost()
{
    QFETCH(QByteArray, file);
    QFETCH(int, row);
    QFETCH(QStringList, entriesAfter);
    QFETCH(QByteArray, fileAfter);
    QFETCH(int, selectedAfter);

    openForm(file);
    choose(row);
    // Makes sure a body is shown first, so that the empty editor at the end is the work of the
    // delete.
    QVERIFY(!editor()->toPlainText().isEmpty());
    click("ktBevelButton3");

    QCOMPARE(messages(), QStringList());
    QCOMPARE(entries(), entriesAfter);
    QCOMPARE(cardFile(), fileAfter);
    QCOMPARE(chosen().size(), selectedAfter < 0 ? 0 : 1);
    QVERIFY(editor()->toPlainText().isEmpty());
}

void TestViewableForm::eachChoiceIsReadOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("reads");
    QTest::newRow("click on another entry") << "click 1" << 1;
    // A click on the entry already chosen reads its card again, which is what lets the user get a
    // body back after the editor was cleared.
    QTest::newRow("click on the chosen entry") << "click 0" << 1;
    QTest::newRow("arrow key") << "down" << 1;
    // From the first of two entries, the first key press moves to the second and reads it. The
    // other two have nowhere to go and must read nothing.
    QTest::newRow("arrow key past the last entry") << "down down down" << 1;
}

// Counted as openings of the card file for reading.
void TestViewableForm::eachChoiceIsReadOnce()
{
    QFETCH(QString, action);
    QFETCH(int, reads);

    openForm(TwoCards);
    choose(0);
    // Recording starts after the first choice, whose own read would otherwise be counted too.
    FaultSeam::recordCalls();
    // The action is a list of steps split at spaces. For "click 1" the word itself is skipped and
    // the number chosen, and each "down" is one key press.
    for (const QString& step : action.split(' ')) {
        if (step == "click")
            continue;
        if (step == "down")
            QTest::keyClick(list(), Qt::Key_Down);
        else
            choose(step.toInt());
    }
    const auto& calls = FaultSeam::recordedCalls();
    QCOMPARE(int(std::count(calls.begin(), calls.end(), std::string("open"))), reads);
}

void TestViewableForm::deleteWithoutSelectionDoesNothing()
{
    openForm(TwoCards);
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    typeNote({"draft"});
    click("ktBevelButton3");

    QCOMPARE(messages(), QStringList());
    QCOMPARE(cardFile(), TwoCards);
    QCOMPARE(Count(list()), 2);
    // With no entry chosen the button leaves the editor alone, so a note being written is not
    // lost.
    QCOMPARE(editor()->toPlainText(), QString("draft"));
}

void TestViewableForm::doubleClickOnDeleteDeletesOnce()
{
    openForm(TwoCards);
    choose(0);
    // After the first press Bob moves up to row 0. The second press must find nothing chosen, or
    // his card would go as well.
    doubleClick("ktBevelButton3");

    QCOMPARE(entries(), QStringList{"[Bob] 2001/05/15"});
    QCOMPARE(cardFile(), QByteArray("[Bob] 2001/05/15\r\nBirthday on Friday\r\n"));
}

// The first column says which field holds the focus before the move, the ID field or the editor.
// The last says whether the body shown should be gone afterwards.
void TestViewableForm::focusMovingIntoTheIdFieldClearsTheEditor_data()
{
    QTest::addColumn<bool>("startInIdField");
    QTest::addColumn<FocusMove>("move");
    QTest::addColumn<bool>("clears");

    QTest::newRow("click into the ID field") << false << FocusMove([](TestViewableForm& t) {
        QTest::mouseClick(t.idField(), Qt::LeftButton);
    }) << true;
    QTest::newRow("Tab from the editor")
        << false << FocusMove([](TestViewableForm& t) { QTest::keyClick(t.editor(), Qt::Key_Tab); })
        << true;
    // Two steps back, from the editor to the list and from there into the ID field. The row "focus
    // into the list" takes only the first of them and must not clear.
    QTest::newRow("back-tab from the list") << false << FocusMove([](TestViewableForm& t) {
        QTest::keyClick(t.editor(), Qt::Key_Backtab);
        QTest::keyClick(t.list(), Qt::Key_Backtab);
    }) << true;
    // The focus does not change hands here: the click alone has to clear the editor.
    QTest::newRow("click into the ID field that has the focus")
        << true
        << FocusMove([](TestViewableForm& t) { QTest::mouseClick(t.idField(), Qt::LeftButton); })
        << true;
    QTest::newRow("focus into the list") << false << FocusMove([](TestViewableForm& t) {
        QTest::keyClick(t.editor(), Qt::Key_Backtab);
    }) << false;
    // In this row and the two after it the user leaves the window or a box closes, and the ID
    // field has the focus again only because the window is active again. That must not cost the
    // user the text shown.
    QTest::newRow("hidden and shown again") << true << FocusMove([](TestViewableForm& t) {
        t.click("ktBevelButton1");
        t.form_->Show();
        QVERIFY(QTest::qWaitForWindowActive(t.form_.get()));
    }) << false;
    QTest::newRow("back from another application")
        << true << FocusMove([](TestViewableForm& t) { t.switchToAnotherApplicationAndBack(); })
        << false;
    QTest::newRow("a message box closed") << true << FocusMove([](TestViewableForm& t) {
        // The contact button, which brings up a message box.
        t.click("TransparentButton4");
        // The window manager hands the focus back to the window.
        t.form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.form_.get()));
    }) << false;
}

void TestViewableForm::focusMovingIntoTheIdFieldClearsTheEditor()
{
    QFETCH(bool, startInIdField);
    QFETCH(FocusMove, move);
    QFETCH(bool, clears);

    openForm(TwoCards);
    // The cast gives both branches one type, as pointers to two different widget classes have no
    // common type of their own.
    QWidget* start = startInIdField ? static_cast<QWidget*>(idField()) : editor();
    // The focus is set before the card is chosen. The other way round, moving into the ID field
    // could clear the body that the test is about to compare.
    start->setFocus();
    // Chosen by the program, so the focus stays where it is.
    list()->setCurrentIndex(list()->model()->index(0, 0));
    const QString body = editor()->toPlainText();
    QVERIFY(!body.isEmpty());
    // Choosing the entry must not have moved the focus, or the move would start from the wrong
    // field.
    QCOMPARE(QApplication::focusWidget(), start);

    move(*this);
    // A check that fails inside the move leaves only the lambda, so the test has to ask here
    // whether to go on.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(editor()->toPlainText(), clears ? QString() : body);
}

void TestViewableForm::dateStampFollowsActivationFromTheProgramsWindows()
{
    openForm();
    QCOMPARE(dateField()->text(), Today());

    // A text no date can equal, so that a new stamp and an untouched field are easy to tell apart.
    dateField()->setText("stale");
    // A second window of the same program: returning from it stamps the date anew, while returning
    // from another program, further down, leaves the field as it is.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(dateField()->text(), Today());

    dateField()->setText("stale");
    switchToAnotherApplicationAndBack();
    QCOMPARE(dateField()->text(), QString("stale"));
}

void TestViewableForm::nonUtf8HeaderSurvivesSelectAndDelete()
{
    // Byte e9 followed by a bracket or a space is not valid UTF-8, so the card cannot be read as
    // UTF-8 text without loss.
    const QByteArray latin1Card = "[Ren\xe9] 14.05.2001\r\ncaf\xe9 au lait\r\n";
    openForm(NewFile + latin1Card + "[Bob] 2001/05/15\r\nx\r\n");
    QCOMPARE(Count(list()), 2);

    choose(0);
    // Only the ASCII on both sides of the byte is compared, because how the byte itself is shown
    // depends on the decoding.
    QVERIFY(editor()->toPlainText().startsWith("caf"));
    QVERIFY(editor()->toPlainText().endsWith(" au lait"));
    choose(1);
    choose(0);
    click("ktBevelButton3");

    QCOMPARE(messages(), QStringList());
    QCOMPARE(entries(), QStringList{"[Bob] 2001/05/15"});
    // The card is gone from the file, so the delete found its header although it is not valid
    // UTF-8. The line that stood before the first card is gone as well.
    QCOMPARE(cardFile(), QByteArray("[Bob] 2001/05/15\r\nx\r\n"));
}

void TestViewableForm::readOnlyCardFileShowsErrorsAndWindowStaysUsable()
{
    writeCardFile(TwoCards);
    // The permission bits stop everyone but root; the seam stops root too.
    QVERIFY(QFile::setPermissions(cardFilePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
    // In force before the window is made, so opening the cards already meets a file that cannot be
    // written.
    FaultSeam::refuseWrites(cardFilePath().toStdString(), EACCES);
    form_ = MakeWindow(cards_->data());
    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(entries(), (QStringList{"[Anna] 2001/05/14", "[Bob] 2001/05/15"}));
    // Drops any boxes from the opening, so that the checks below see only those caused by the
    // clicks.
    boxes_->forget();

    choose(1);
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    QCOMPARE(messages(), QStringList());

    click("ktBevelButton3");
    QCOMPARE(messages(), QStringList{"File access denied."});
    QCOMPARE(boxes_->boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(boxes_->boxes().first().caption, QString("Tindalor"));
    // An entry leaves the list only when its card has left the file, so a failed delete keeps
    // both.
    QCOMPARE(Count(list()), 2);
    QCOMPARE(cardFile(), TwoCards);
    // The failed delete cleared the editor and left the entry chosen: a
    // click on it must read it again.
    QVERIFY(editor()->toPlainText().isEmpty());
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
    choose(1);
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));

    boxes_->forget();
    QTest::keyClicks(idField(), "Anna");
    typeNote({"x"});
    click("ktBevelButton2");
    QCOMPARE(messages(), QStringList{"File access denied."});
    QCOMPARE(cardFile(), TwoCards);
    QCOMPARE(Count(list()), 2);

    choose(0);
    QCOMPARE(editor()->toPlainText(), QString("Call about the car\nBring the papers"));
    QVERIFY(form_->isVisible());
}

void TestViewableForm::failedSelectKeepsTheBodyShown()
{
    openForm(TwoCards);
    choose(0);
    // Set after the first choice, so that the failure meets the read of the second card while the
    // first body is on show.
    FaultSeam::failAt(1, EMFILE);
    choose(1);

    QCOMPARE(messages(), QStringList{"Too many open files."});
    // The list has moved on to the second entry although its body could not be read, and the
    // editor still shows the first card.
    QCOMPARE(CurrentRow(list()), 1);
    QCOMPARE(editor()->toPlainText(), QString("Call about the car\nBring the papers"));
    choose(0);
    choose(1);
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
}

void TestViewableForm::failedAddKeepsTheIdAndTheNote()
{
    openForm(TwoCards);
    QTest::keyClicks(idField(), "Anna");
    typeNote({"first", "second"});
    FaultSeam::refuseWrites(cardFilePath().toStdString(), ENOSPC);
    click("ktBevelButton2");
    // Lets writes through again, so that the second press below can succeed.
    FaultSeam::reset();

    // A full disk is reported by a number, unlike the refused access and the lack of file handles
    // in the tests above, which have a sentence of their own.
    QCOMPARE(messages(), QStringList{"I/O error 112."});
    QCOMPARE(cardFile(), TwoCards);
    QCOMPARE(Count(list()), 2);
    QCOMPARE(idField()->text(), QString("Anna"));
    QCOMPARE(editor()->toPlainText(), QString("first\nsecond"));

    boxes_->forget();
    click("ktBevelButton2");
    QCOMPARE(messages(), QStringList());
    // One new card follows the old bytes, written from the ID and note that were kept, with
    // nothing typed again. The failed try left no part of a card behind.
    QCOMPARE(cardFile(), TwoCards + Header("Anna") + "\r\nfirst\r\nsecond\r\n");
    QCOMPARE(Count(list()), 3);
}

void TestViewableForm::cardFileThatCannotBeOpenedStillGivesAWindow()
{
    // Makes a directory where the card file should be. It cannot be opened as a file by any user,
    // root included, so no fault has to be set up.
    QVERIFY(QDir().mkpath(cardFilePath()));
    form_ = MakeWindow(cards_->data());
    QCOMPARE(boxes_->boxes().size(), 1);
    QCOMPARE(boxes_->boxes().first().icon, QMessageBox::Critical);
    QVERIFY(boxes_->boxes().first().text.endsWith('.'));
    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(Count(list()), 0);
    // The list is empty and nothing can be chosen, so Delete must not bring up a second box.
    click("ktBevelButton3");
    QCOMPARE(boxes_->boxes().size(), 1);
}

void TestViewableForm::contactMessageNamesTheMaker()
{
    openForm();
    click("TransparentButton4");
    QCOMPARE(boxes_->boxes().size(), 1);
    const CaughtBox& box = boxes_->boxes().first();
    QVERIFY(box.text.startsWith("OLM can be reached at \""));
    QVERIFY(box.text.endsWith(".com\""));
    QVERIFY(box.text.contains('@'));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.caption, QString("Tindalor"));
}

void TestViewableForm::hideAndCloseBoxOnlyHide_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Hide button") << false;
    QTest::newRow("close box") << true;
}

void TestViewableForm::hideAndCloseBoxOnlyHide()
{
    QFETCH(bool, closeBox);

    openForm(TwoCards);
    // The choice, the body it shows and the right alignment are set up here to be looked for once
    // the window is back.
    choose(1);
    click("TransparentButton3");
    // Closing the native window sends the form a close event, as its close box does.
    if (closeBox)
        QVERIFY(form_->windowHandle()->close());
    else
        click("ktBevelButton1");

    QVERIFY(form_->isHidden());
    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    QCOMPARE(AlignmentShown(*editor()->document(), editor()->document()->begin()), Qt::AlignRight);
}

void TestViewableForm::exitEndsTheApplication()
{
    openForm();
    // Queued for the event loop, because exec() does not return until the application ends.
    // Pressed before the loop runs, the button would have nothing to end.
    QTimer::singleShot(0, this, [this] { click("ktBevelButton4"); });
    // If the button does not end the loop, this does so after five seconds with code 1, and the
    // comparison fails instead of the test hanging.
    QTimer::singleShot(5000, this, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Makes a full QApplication, which widgets need. The include after it is required because a class
// with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestViewableForm)
#include "tst_fvisible.moc"
