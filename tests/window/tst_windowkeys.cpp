/*
 * Runs a form on a small card file and drives it through simulated key presses, then checks what
 * reached the file, the list, the note, the messages and the focus. Each test opens the form
 * through the fixture, brings the focus to a control, sends the key there and waits, as the effect
 * may come a moment after the press. Create is run twice, by key and by click, and the two results
 * are compared as whole snapshots. Menus are read from inside by a timer queued before the key
 * that opens them.
 */
#include "tests/window/WindowFixture.h"
#include "window/fVisible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <tuple>

// The window used by keyboard alone: the key beside each button runs what a
// click on the button runs, in the controls it belongs to.
namespace
{
// The line a newly made card file holds before its first card; headers and notes can be appended
// to it directly.
const QByteArray NewFile = " \r\n";

// What a Create left behind, to hold a key's against a click's.
struct Outcome {
    QStringList messages;
    QByteArray file;
    QStringList entries;
    QString id;
    QString note;
    QString focus;

    // QCOMPARE needs this operator. Both ties must list the same members in the same order; a
    // member left out of them would differ unnoticed.
    bool operator==(const Outcome& other) const
    {
        return std::tie(messages, file, entries, id, note, focus) ==
               std::tie(other.messages, other.file, other.entries, other.id, other.note,
                        other.focus);
    }
};

// QCOMPARE finds this by argument-dependent lookup, so it stays in the namespace of Outcome.
// Percent-encoding makes line ends in the file visible, "\r\n" printing as %0D%0A. The single
// arg() call fills all places in one pass, so a "%1" typed in a note is not taken for a place.
char* toString(const Outcome& outcome)
{
    return QTest::toString(QStringLiteral("messages %1, id '%2', note '%3', focus %4, file %5")
                               .arg(outcome.messages.join('|'), outcome.id, outcome.note,
                                    outcome.focus,
                                    QString::fromLatin1(outcome.file.toPercentEncoding())));
}
} // namespace

// QObject has to be the first base, as moc requires. Qt Test runs the private slots as tests, and
// a slot ending in _data supplies the rows for the slot named without that ending.
class TestWindowKeys final : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Tindalor"); }
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // no row sees the window of the row before.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void createKeyDoesWhatTheClickDoes_data();
    void createKeyDoesWhatTheClickDoes();
    void keyWorksOnlyWhereItBelongs_data();
    void keyWorksOnlyWhereItBelongs();
    void deleteKeyDeletesTheChosenCard();
    void deleteKeyWithNothingChosenDoesNothing();
    void justifyKeysAlignTheNote_data();
    void justifyKeysAlignTheNote();
    void f1ShowsTheContactMessage();
    void tabGoesFromFindToTheCardsFound();
    void escapeClosesFindThenHides_data();
    void escapeClosesFindThenHides();
    void ctrlQEndsTheApplication();
    void menuKeysOpenTheListsMenuOnTheChosenCard_data();
    void menuKeysOpenTheListsMenuOnTheChosenCard();
    void listMenuShowsEachEntrysKey();

private:
    // Hides the fixture's function of the same name to add the default. The tests rely on the
    // order in TwoCards: row 0 is Anna, row 1 is Bob with the note "Birthday on Friday".
    void openForm(const QByteArray& bytes = TwoCards) { WindowFixture::openForm(bytes); }
    QLineEdit* findField() const { return form_->findChild<QLineEdit*>("FindField"); }
    // Fills the ID field and the note as a person does, puts the focus in
    // place (the ID field or the editor) and presses Create by key or by click.
    void create(const QString& id, const QStringList& note, const QString& place, bool byKey,
                Outcome& outcome);
    // The entries and keys of the menu that opens when run() is done, and its
    // place on the screen; the menu is closed again.
    QStringList menuOpenedBy(const std::function<void()>& run, QPoint* at = nullptr);
};

// Returns its result through a reference because the QVERIFY and QCOMPARE macros leave the
// function with a plain return, which needs a void function. When one fails, outcome stays as the
// caller made it.
void TestWindowKeys::create(const QString& id, const QStringList& note, const QString& place,
                            bool byKey, Outcome& outcome)
{
    openForm();
    QTest::mouseClick(idField(), Qt::LeftButton);
    QTest::keyClicks(idField(), id);
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    // Return goes between lines and not after the last. {"", "text"} types nothing, then Return,
    // then "text", which gives a note whose first line is empty.
    for (int i = 0; i < note.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), note[i]);
    }
    QWidget* focus = editor();
    if (place == "ID field") {
        // Tab comes round to the ID field, which clears the note, by design.
        focus = idField();
        QTest::keyClick(editor(), Qt::Key_Tab);
    }
    // Checked before the press, since key and click are to be compared from the same focus.
    QCOMPARE(QApplication::focusWidget(), focus);
    if (byKey) {
        // The key shows the button pressed, and clicks it a moment later.
        const auto* button = control<QAbstractButton>("ktBevelButton2");
        QTest::keyClick(focus, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(button->isDown());
        // The click runs when the button comes up again. Reading the outcome before that would
        // catch the window as it was before Create.
        QTRY_VERIFY(!button->isDown());
    } else {
        click("ktBevelButton2");
    }
    // The focus the window gets back when a message box closes.
    outcome = {messages(),
               cardFile(),
               entries(),
               idField()->text(),
               editor()->toPlainText(),
               form_->focusWidget()->objectName()};
}

void TestWindowKeys::createKeyDoesWhatTheClickDoes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("note");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("shown");
    // Whether the card file is expected to differ from TwoCards afterwards.
    QTest::addColumn<bool>("written");

    QTest::newRow("card, from the editor")
        << "Anna" << QStringList{"Call about the car", "soon"} << "editor" << QStringList{} << true;
    QTest::newRow("no ID, from the editor")
        << "" << QStringList{"text"} << "editor" << QStringList{"Mib ID needed!!!"} << false;
    // The second line has text, yet the note counts as having no data: the first line decides.
    QTest::newRow("empty first line, from the editor")
        << "Anna" << QStringList{"", "text"} << "editor" << QStringList{"No data entered!!!"}
        << false;
    // The Tab into the ID field has emptied the note as well, so both are missing here. The single
    // message expected shows that the ID is asked for first.
    QTest::newRow("no ID, from the ID field")
        << "" << QStringList{"text"} << "ID field" << QStringList{"Mib ID needed!!!"} << false;
    QTest::newRow("note cleared, from the ID field") << "Anna" << QStringList{"text"} << "ID field"
                                                     << QStringList{"No data entered!!!"} << false;
}

void TestWindowKeys::createKeyDoesWhatTheClickDoes()
{
    QFETCH(QString, id);
    QFETCH(QStringList, note);
    QFETCH(QString, place);
    QFETCH(QStringList, shown);
    QFETCH(bool, written);

    Outcome byKey;
    create(id, note, place, true, byKey);
    // A failed check inside create() ends create() alone, so the test has to stop itself here.
    QVERIFY(!QTest::currentTestFailed());
    // The click run gets a new fixture; otherwise the card written by the key run would still be
    // there and the outcomes could not match. The fixture made here is taken down by cleanup().
    tearDown();
    setUp();
    Outcome byClick;
    create(id, note, place, false, byClick);
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(byKey, byClick);
    // With both outcomes known to be equal, checking the key's against fixed values covers the
    // click's too.
    QCOMPARE(byKey.messages, shown);
    QCOMPARE(byKey.file != TwoCards, written);
    if (written) {
        QVERIFY(byKey.file.endsWith("\r\nCall about the car\r\nsoon\r\n"));
        // Just the start is compared, as the text after the ID is not among the row's data.
        QVERIFY(byKey.entries.last().startsWith("[Anna] "));
        QCOMPARE(byKey.focus, QString("Edit1"));
        QVERIFY(byKey.id.isEmpty() && byKey.note.isEmpty());
    } else {
        // A refused Create leaves the typed ID in its field, to be corrected.
        QCOMPARE(byKey.id, id);
    }
}

// Outside its controls a key does nothing, and there the control keeps its
// own use of it.
void TestWindowKeys::keyWorksOnlyWhereItBelongs_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("note");

    const int ctrl = Qt::ControlModifier;
    QTest::newRow("create in the list")
        << "list" << int(Qt::Key_Return) << ctrl << "Birthday on Friday";
    // The cursor stands at the start of the note, so Delete takes the "B" of "Birthday" and the
    // card itself stays in the list.
    QTest::newRow("delete in the editor")
        << "editor" << int(Qt::Key_Delete) << 0 << "irthday on Friday";
    QTest::newRow("right justify in the list")
        << "list" << int(Qt::Key_R) << ctrl << "Birthday on Friday";
}

void TestWindowKeys::keyWorksOnlyWhereItBelongs()
{
    QFETCH(QString, place);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, note);

    openForm();
    choose(1);
    QWidget* focus = list();
    if (place == "editor") {
        focus = editor();
        // Tab leads from the list to the editor and keeps Bob's note shown; Ctrl+Home then puts
        // the cursor before its first character.
        QTest::keyClick(list(), Qt::Key_Tab);
        QTest::keyClick(editor(), Qt::Key_Home, Qt::ControlModifier);
    }
    QCOMPARE(QApplication::focusWidget(), focus);
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // There is no change to poll for when nothing should happen. The wait gives a delayed button
    // click time to show itself before the checks.
    QTest::qWait(300);

    QCOMPARE(messages(), QStringList());
    QCOMPARE(cardFile(), TwoCards);
    QCOMPARE(entries().size(), 2);
    QCOMPARE(editor()->toPlainText(), note);
    // Left is the alignment the note starts with, so this catches a Ctrl+R that took effect from
    // the list.
    QCOMPARE(int(editor()->document()->defaultTextOption().alignment()), int(Qt::AlignLeft));
}

void TestWindowKeys::deleteKeyDeletesTheChosenCard()
{
    openForm();
    choose(0);
    QCOMPARE(QApplication::focusWidget(), list());
    QTest::keyClick(list(), Qt::Key_Delete);

    // Polled, because the deletion may come after keyClick() has returned. Once the list is down
    // to Bob, the checks below can read the rest directly.
    QTRY_COMPARE(entries(), QStringList{"[Bob] 2001/05/15"});
    QVERIFY(!cardFile().contains("[Anna]"));
    QVERIFY(chosen().isEmpty());
    QVERIFY(editor()->toPlainText().isEmpty());
    QCOMPARE(messages(), QStringList());
}

void TestWindowKeys::deleteKeyWithNothingChosenDoesNothing()
{
    openForm();
    // Reaching the list by Tab gives it the focus without choosing a card, which a mouse click on
    // a row would do.
    QTest::keyClick(idField(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list());
    QVERIFY(chosen().isEmpty());
    QTest::keyClick(list(), Qt::Key_Delete);
    QTest::qWait(300);
    QCOMPARE(cardFile(), TwoCards);
    QCOMPARE(entries().size(), 2);
}

void TestWindowKeys::justifyKeysAlignTheNote_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("alignment");
    QTest::newRow("Ctrl+R right") << int(Qt::Key_R) << int(Qt::AlignRight);
    QTest::newRow("Ctrl+E centre") << int(Qt::Key_E) << int(Qt::AlignHCenter);
    QTest::newRow("Ctrl+L left") << int(Qt::Key_L) << int(Qt::AlignLeft);
}

void TestWindowKeys::justifyKeysAlignTheNote()
{
    QFETCH(int, key);
    QFETCH(int, alignment);

    openForm();
    choose(1);
    // Away from the alignment sought, so the key has something to change.
    click("TransparentButton3");
    // The click above leaves the note right-aligned, which is already different for Ctrl+E and
    // Ctrl+L. The Ctrl+R row needs this second click to move away from right.
    if (alignment == Qt::AlignRight)
        click("TransparentButton1");
    QTest::keyClick(list(), Qt::Key_Tab);
    QTest::keyClick(editor(), Qt::Key(key), Qt::ControlModifier);

    QTRY_COMPARE(int(editor()->document()->defaultTextOption().alignment()), alignment);
    // The key changed the alignment only: the note is as it was.
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    // The focus stays in the editor, so typing can go on after the key.
    QCOMPARE(QApplication::focusWidget(), editor());
}

void TestWindowKeys::f1ShowsTheContactMessage()
{
    openForm();
    // The click records the message first, giving the text that F1 must repeat as the second one.
    click("TransparentButton4");
    form_->activateWindow();
    // The form must be the active window again before the key is sent, as shortcuts bound to a
    // window work while it is active.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClick(idField(), Qt::Key_F1);
    QTRY_COMPARE(messages().size(), 2);
    QCOMPARE(messages().at(1), messages().at(0));
    QVERIFY(messages().at(1).startsWith("OLM can be reached at \""));
    QCOMPARE(form_->focusWidget(), idField());
}

// The find field sits over the list: Tab goes on to the cards it found, and
// Space chooses the one the list points at.
void TestWindowKeys::tabGoesFromFindToTheCardsFound()
{
    openForm();
    QTest::keyClick(idField(), Qt::Key_F, Qt::ControlModifier);
    // Matches Bob by his note, "Birthday on Friday", and without regard to case; his header has no
    // such word.
    QTest::keyClicks(findField(), "friday");
    QCOMPARE(entries(), QStringList{"[Bob] 2001/05/15"});
    QTest::keyClick(findField(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list());
    QVERIFY(findField()->isVisible());
    QTest::keyClick(list(), Qt::Key_Space);
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    // From here Tab goes round the whole ring: list, editor, ID field, and back to the find field,
    // which now stands between the ID field and the list.
    QTest::keyClick(list(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), editor());
    QTest::keyClick(editor(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), idField());
    QTest::keyClick(idField(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), findField());
}

void TestWindowKeys::escapeClosesFindThenHides_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::newRow("in the find field") << false;
    QTest::newRow("in the list of the cards found") << true;
}

// The first Escape closes the find field with every card listed again; the
// second hides the window, which keeps what it showed.
void TestWindowKeys::escapeClosesFindThenHides()
{
    QFETCH(bool, fromList);

    openForm();
    choose(1);
    QTest::keyClick(list(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(findField(), "bob");
    QCOMPARE(entries(), QStringList{"[Bob] 2001/05/15"});
    QWidget* focus = findField();
    if (fromList) {
        // Bob is row 1 in the full list but row 0 here, where the search has left him alone.
        choose(0);
        focus = list();
    }
    QCOMPARE(QApplication::focusWidget(), focus);

    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(findField()->isHidden());
    // Gives a wrong second effect of the same Escape, hiding the window too, time to appear before
    // visibility is checked.
    QTest::qWait(200);
    QVERIFY(form_->isVisible());
    QCOMPARE(entries().size(), 2);
    QCOMPARE(QApplication::focusWidget(), list());

    QTest::keyClick(list(), Qt::Key_Escape);
    QTRY_VERIFY(form_->isHidden());
    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    QCOMPARE(messages(), QStringList());
}

void TestWindowKeys::ctrlQEndsTheApplication()
{
    openForm();
    // The key is queued because exec() blocks; the timer fires once the event loop is running.
    QTimer::singleShot(0, this,
                       [this] { QTest::keyClick(editor(), Qt::Key_Q, Qt::ControlModifier); });
    // If Ctrl+Q does not end the loop, this does so after five seconds with code 1, and the
    // comparison fails instead of the test hanging.
    QTimer::singleShot(5000, this, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

// The reader is queued before run(), since a menu may hold run() in an event loop of its own until
// it closes. The zero timer fires inside that loop, reads the menu and closes it, which lets run()
// return. An empty list means that no popup was open.
QStringList TestWindowKeys::menuOpenedBy(const std::function<void()>& run, QPoint* at)
{
    QStringList shown;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            // An action can have a shortcut that context menus do not display, so both conditions
            // count. "Find..." with a visible Ctrl+F becomes "Find...\tCtrl+F"; an entry without a
            // key is its text alone.
            const bool keyShown =
                action->isShortcutVisibleInContextMenu() && !action->shortcut().isEmpty();
            shown << action->text() + (keyShown ? '\t' + action->shortcut().toString() : "");
        }
        if (at)
            *at = menu->pos();
        menu->close();
    });
    run();
    // When run() opened no menu, the timer has yet to fire. It has to do so before the return,
    // because its lambda refers to locals of this function.
    QTest::qWait(50);
    return shown;
}

void TestWindowKeys::menuKeysOpenTheListsMenuOnTheChosenCard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestWindowKeys::menuKeysOpenTheListsMenuOnTheChosenCard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    // Forty cards, "[Card 0] 1" to "[Card 39] 1", are more than the list can show at once, so the
    // last one can be scrolled out of sight.
    QByteArray manyCards = NewFile;
    for (int i = 0; i < 40; ++i)
        manyCards += "[Card " + QByteArray::number(i) + "] 1\r\nbody\r\n";
    openForm(manyCards);
    QTest::keyClick(idField(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list());
    const auto press = [&] {
        QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    };

    // Nothing chosen: at the list's top.
    QPoint at;
    QCOMPARE(menuOpenedBy(press, &at).size(), 4);
    QCOMPARE(at, list()->viewport()->mapToGlobal(QPoint(0, 0)));

    // A card far down, out of sight until it is chosen by keys.
    QTest::keyClick(list(), Qt::Key_End);
    QCOMPARE(chosen(), QStringList{"[Card 39] 1"});
    // Moves the chosen card out of view, so that the menu key itself has to bring it back; the
    // check on the viewport's rectangle below proves that it did.
    list()->scrollToTop();
    const QStringList shown = menuOpenedBy(press, &at);
    QCOMPARE(shown.size(), 4);
    QVERIFY2(shown.at(2).startsWith("Remind Me..."), qPrintable(shown.join('|')));
    const QModelIndex card = list()->selectionModel()->selectedIndexes().first();
    // The card's rectangle is taken after the menu has closed, and so after any scrolling, which
    // makes it match the place where the menu opened.
    QCOMPARE(at, list()->viewport()->mapToGlobal(list()->visualRect(card).center()));
    QVERIFY(list()->viewport()->rect().contains(list()->visualRect(card)));
    QCOMPARE(messages(), QStringList());
}

// Each entry with a key shows it, as the keyboard opens the menu.
void TestWindowKeys::listMenuShowsEachEntrysKey()
{
    openForm();
    choose(0);
    const QStringList shown = menuOpenedBy([this] { QTest::keyClick(list(), Qt::Key_Menu); });
    QCOMPARE(shown, (QStringList{"Find...\tCtrl+F", "Save Changes\tCtrl+S", "Remind Me...",
                                 "Undo Delete\tCtrl+Z"}));

    // The menu request that follows the key from the window system opens no
    // second menu.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              list()->mapToGlobal(QPoint(5, 5)));
    // sendEvent() delivers the request at once, and the empty list shows that no popup was open
    // when the timer looked.
    QVERIFY(menuOpenedBy([&] { QApplication::sendEvent(list(), &request); }).isEmpty());
}

// Creates the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
