#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/window/WindowFixture.h"
#include "window/CardBook.h"
#include "window/DeletedCardKeeper.h"
#include "window/fVisible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>

// Finding cards, saving a card, taking back a delete or a save and following
// the card file, in the reminder window as a person uses it.
namespace
{
// Long enough for the watcher to settle and read once.
constexpr int FollowTimeout = 3000;
} // namespace

class TestListTools final : public QObject, private WindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Tindalor"); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void findShowsTheCardsThatHoldTheText_data();
    void findShowsTheCardsThatHoldTheText();
    void escapeShowsEveryCardWithTheChoiceKept();
    void escapeBringsTheFirstCardBackIntoView();
    void deleteWithFindClosedRemovesTheChosenCard_data();
    void deleteWithFindClosedRemovesTheChosenCard();
    void deleteWorksOnTheCardsShown();
    void findFollowsADeleteWhileOpen();
    void createClosesFindFirst();
    void listMenuOffersItsTools_data();
    void listMenuOffersItsTools();
    void remindMeAsksForTheChosenCard();
    void showCardChoosesAndReadsIt();
    void deleteReachesTheKeeperAndTakingItBackGivesBack();
    void undoPutsTheCardsBackByteForByte_data();
    void undoPutsTheCardsBackByteForByte();
    void undoTakesBackEachDeleteInTurn();
    void undoThatFailsStaysUndoable();
    void undoWhoseFolderSyncFailsIsNotRepeated();

    void saveWritesTheEditorsLinesInPlace_data();
    void saveWritesTheEditorsLinesInPlace();
    void saveWritesNothing_data();
    void saveWritesNothing();
    void refusedSaveKeepsTheEditor_data();
    void refusedSaveKeepsTheEditor();
    void undoOfASaveGivesTheBytesAndTheBodyBack();
    void savesAndDeletesAreTakenBackNewestFirst();

    void listFollowsAnotherProgramsRewrite();
    void windowNeverShownFollowsTheFile();
    void chosenCardStaysChosenAndUnreadAcrossARewrite_data();
    void chosenCardStaysChosenAndUnreadAcrossARewrite();
    void ownChangesAreNotReadAgain();
    void vanishedFileLeavesTheList();
    void nextRoutineRemakesAVanishedFile();

private:
    void openForm(const QByteArray& bytes = ThreeCards) { WindowFixture::openForm(bytes); }
    QLineEdit* findField() const { return form_->findChild<QLineEdit*>("FindField"); }
    void find(const QString& text) const;
    // Types an ID and a one-line note and presses "Create Mib".
    void createCard(const QString& id, const QString& note) const;
    // Types lines over everything the editor holds.
    void retypeNote(const QStringList& lines) const;
    // Presses Ctrl+S in the editor, or in the list.
    void pressSave(bool inList) const;
    // Presses Ctrl+Z in the list.
    void pressUndo() const;
    // Whether the chosen entry is shown whole in the list.
    bool chosenInView() const;
    // Writes bytes as the card file the way editors and sync tools save: a
    // new file renamed over it.
    void rewriteElsewhere(const QByteArray& bytes) const;
    // The list's menu entries, each marked when it is off; the entry named
    // choice, if any, is chosen.
    QStringList listMenu(const QString& choice = {});
};

void TestListTools::find(const QString& text) const
{
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(findField() && findField()->isVisible());
    QCOMPARE(QApplication::focusWidget(), findField());
    QTest::keyClicks(findField(), text);
}

void TestListTools::createCard(const QString& id, const QString& note) const
{
    QTest::mouseClick(idField(), Qt::LeftButton);
    QTest::keyClicks(idField(), id);
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor(), note);
    click("ktBevelButton2");
}

void TestListTools::retypeNote(const QStringList& lines) const
{
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Delete);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), lines[i]);
    }
}

void TestListTools::pressSave(bool inList) const
{
    // From the editor to the list as a person goes, not by a click that
    // would read the chosen card again.
    if (inList)
        QTest::keyClick(editor(), Qt::Key_Backtab);
    QWidget* target = inList ? static_cast<QWidget*>(list()) : editor();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
}

void TestListTools::pressUndo() const
{
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
}

bool TestListTools::chosenInView() const
{
    const QModelIndexList chosenRows = list()->selectionModel()->selectedIndexes();
    return chosenRows.size() == 1 &&
           list()->viewport()->rect().contains(list()->visualRect(chosenRows.front()));
}

void TestListTools::rewriteElsewhere(const QByteArray& bytes) const
{
    const QString written = cardFilePath() + ".new";
    WriteFileBytes(written, bytes);
    QVERIFY(std::rename(QFile::encodeName(written).constData(),
                        QFile::encodeName(cardFilePath()).constData()) == 0);
}

QStringList TestListTools::listMenu(const QString& choice)
{
    QStringList shown;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            shown << action->text() + (action->isEnabled() ? "" : " (off)");
            if (action->text() == choice)
                action->trigger();
        }
        menu->close();
    });
    emit list()->customContextMenuRequested({5, 5});
    return shown;
}

void TestListTools::findShowsTheCardsThatHoldTheText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    // After a line holding "[" that the list does not show, the lines
    // belong to no card: Anna's body ends there.
    const QByteArray strayBracket = "[Anna] 1\r\nown line\r\nsee x[y]\r\nstray words\r\n"
                                    "[Bob] 2\r\nbody\r\n";
    QTest::newRow("lines after an unlisted bracket line")
        << strayBracket << "stray" << QStringList{};
    QTest::newRow("a card's own line before it")
        << strayBracket << "own line" << QStringList{"[Anna] 1"};
    QTest::newRow("in a header") << ThreeCards << "bob" << QStringList{"[Bob] 2001/05/15"};
    QTest::newRow("in a body, other case")
        << ThreeCards << "about the car" << QStringList{"[Anna] 2001/05/14"};
    QTest::newRow("in every header") << ThreeCards << "2001/05"
                                     << QStringList{"[Anna] 2001/05/14", "[Bob] 2001/05/15",
                                                    QString::fromUtf8("[Caf\xc3\xa9] 2001/05/16")};
    QTest::newRow("accented, other case")
        << ThreeCards << QString::fromUtf8("R\xc3\x89UNION")
        << QStringList{QString::fromUtf8("[Caf\xc3\xa9] 2001/05/16")};
    QTest::newRow("nowhere") << ThreeCards << "zebra" << QStringList{};
}

void TestListTools::findShowsTheCardsThatHoldTheText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    openForm(file);
    find(text);
    QCOMPARE(entries(), shown);
    QCOMPARE(cardFile(), file);
}

void TestListTools::escapeShowsEveryCardWithTheChoiceKept()
{
    openForm();
    choose(1);
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    find("b");
    QCOMPARE(entries(), (QStringList{"[Anna] 2001/05/14", "[Bob] 2001/05/15"}));
    QTest::keyClick(findField(), Qt::Key_Escape);

    QVERIFY(findField()->isHidden());
    QVERIFY(form_->findChild<QWidget*>("Label3D2")->isVisible());
    QCOMPARE(entries().size(), 3);
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
}

// The list was narrowed and scrolled away from the first card, which stays
// chosen: the whole list shows it again.
void TestListTools::escapeBringsTheFirstCardBackIntoView()
{
    QByteArray file;
    for (int card = 0; card < 60; ++card)
        file += QStringLiteral("[C%1] d\r\n%2\r\n")
                    .arg(card, 2, 10, QChar('0'))
                    .arg(card % 2 == 0 ? "tick" : "tock")
                    .toLatin1();
    openForm(file);
    choose(0);
    find("tick");
    QCOMPARE(entries().size(), 30);
    QVERIFY(chosenInView());
    list()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QVERIFY(!chosenInView());

    QTest::keyClick(findField(), Qt::Key_Escape);
    QCOMPARE(entries().size(), 60);
    QCOMPARE(chosen(), QStringList{"[C00] d"});
    QVERIFY(chosenInView());
}

// Each row's card is the one a fresh listing has there, so no other card
// goes: not one whose header looks the same, nor one the narrowed list
// showed at that row.
void TestListTools::deleteWithFindClosedRemovesTheChosenCard_data()
{
    QTest::addColumn<QByteArray>("file");
    // Typed into the find field, which is then closed with Escape.
    QTest::addColumn<QString>("sought");
    // Whether the card is chosen before the find, else after it.
    QTest::addColumn<bool>("chosenFirst");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("left");

    // The same text shown for an UTF-8 header and a Windows one.
    const QByteArray alike = "[Caf\xc3\xa9] d\r\nutf-8\r\n[Caf\xe9] d\r\nwindows\r\n[B] d\r\nb\r\n";
    QTest::newRow("the second of two headers shown alike")
        << alike << QString() << false << 1
        << QByteArray("[Caf\xc3\xa9] d\r\nutf-8\r\n[B] d\r\nb\r\n");
    QTest::newRow("the first of two headers shown alike")
        << alike << QString() << false << 0
        << QByteArray("[Caf\xe9] d\r\nwindows\r\n[B] d\r\nb\r\n");
    QTest::newRow("chosen after the list was narrowed to another card")
        << ThreeCards << "bob" << false << 0
        << QByteArray("[Bob] 2001/05/15\r\nBirthday on Friday\r\n"
                      "[Caf\xc3\xa9] 2001/05/16\r\nR\xc3\xa9union \xc3\xa0 9h\r\n");
    QTest::newRow("chosen, then narrowed to it and shown whole again")
        << ThreeCards << "caf" << true << 2
        << QByteArray("[Anna] 2001/05/14\r\nCall about the CAR\r\n"
                      "[Bob] 2001/05/15\r\nBirthday on Friday\r\n");
}

void TestListTools::deleteWithFindClosedRemovesTheChosenCard()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, sought);
    QFETCH(bool, chosenFirst);
    QFETCH(int, row);
    QFETCH(QByteArray, left);
    openForm(file);
    const QStringList before = entries();
    if (chosenFirst)
        choose(row);
    if (!sought.isEmpty()) {
        find(sought);
        QVERIFY(entries().size() < before.size());
        QTest::keyClick(findField(), Qt::Key_Escape);
        QVERIFY(findField()->isHidden());
    }
    if (!chosenFirst)
        choose(row);
    QCOMPARE(chosen(), QStringList{before[row]});

    click("ktBevelButton3");
    QCOMPARE(cardFile(), left);
    QStringList after = before;
    after.removeAt(row);
    QCOMPARE(entries(), after);
    QVERIFY(messages().isEmpty());
}

void TestListTools::deleteWorksOnTheCardsShown()
{
    openForm();
    find("friday");
    QCOMPARE(entries(), QStringList{"[Bob] 2001/05/15"});
    choose(0);
    click("ktBevelButton3");
    QVERIFY(entries().isEmpty());
    QVERIFY(!cardFile().contains("[Bob]"));
    QTest::keyClick(findField(), Qt::Key_Escape);
    QCOMPARE(entries().size(), 2);
}

// The texts sought follow the cards that stay, so what is typed next still
// finds the right ones.
void TestListTools::findFollowsADeleteWhileOpen()
{
    openForm();
    find("a");
    QCOMPARE(entries().size(), 3);
    choose(0);
    click("ktBevelButton3");
    QCOMPARE(entries().size(), 2);

    findField()->setFocus();
    QTest::keyClick(findField(), Qt::Key_Backspace);
    QTest::keyClicks(findField(), "friday");
    QCOMPARE(entries(), QStringList{"[Bob] 2001/05/15"});
    findField()->selectAll();
    QTest::keyClicks(findField(), "union");
    QCOMPARE(entries(), QStringList{QString::fromUtf8("[Caf\xc3\xa9] 2001/05/16")});
}

void TestListTools::createClosesFindFirst()
{
    openForm();
    find("bob");
    createCard("Dora", "new");

    QVERIFY(findField()->isHidden());
    QCOMPARE(entries().size(), 4);
    QVERIFY(entries().last().startsWith("[Dora] "));
}

// What the menu offers follows what was done, the newest change first.
void TestListTools::listMenuOffersItsTools_data()
{
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("nothing done") << QStringList{}
                                  << QStringList{"Find...", "Save Changes (off)",
                                                 "Remind Me... (off)", "Undo Delete (off)"};
    QTest::newRow("a card chosen")
        << QStringList{"choose"}
        << QStringList{"Find...", "Save Changes", "Remind Me...", "Undo Delete (off)"};
    QTest::newRow("after a delete")
        << QStringList{"choose", "delete"}
        << QStringList{"Find...", "Save Changes (off)", "Remind Me... (off)", "Undo Delete"};
    QTest::newRow("after a save") << QStringList{"choose", "save"}
                                  << QStringList{"Find...", "Save Changes", "Remind Me...",
                                                 "Undo Save"};
    QTest::newRow("after a save and a delete")
        << QStringList{"choose", "save", "delete"}
        << QStringList{"Find...", "Save Changes (off)", "Remind Me... (off)", "Undo Delete"};
    QTest::newRow("after a save and a delete, one undone")
        << QStringList{"choose", "save", "delete", "undo"}
        << QStringList{"Find...", "Save Changes (off)", "Remind Me... (off)", "Undo Save"};
}

void TestListTools::listMenuOffersItsTools()
{
    QFETCH(QStringList, done);
    QFETCH(QStringList, offered);
    openForm();
    for (const QString& step : done) {
        if (step == "choose") {
            choose(1);
        } else if (step == "save") {
            retypeNote({"changed"});
            pressSave(false);
        } else if (step == "delete") {
            click("ktBevelButton3");
        } else {
            pressUndo();
        }
    }
    QCOMPARE(listMenu(), offered);
    QVERIFY(messages().isEmpty());
}

void TestListTools::remindMeAsksForTheChosenCard()
{
    openForm();
    choose(2);
    QSignalSpy asked(form_.get(), &TViewableForm::remindMeRequested);
    listMenu("Remind Me...");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().front().value<std::string>(), "[Caf\xc3\xa9] 2001/05/16");
}

// What a notice's Show asks: the card chosen and read, as a click would,
// though the window was hidden and the find field showed other cards.
void TestListTools::showCardChoosesAndReadsIt()
{
    openForm();
    find("anna");
    form_->hide();
    form_->ShowCard("[Bob] 2001/05/15");
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QVERIFY(findField()->isHidden());
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    QCOMPARE(form_->focusWidget(), list());

    // Again for the card chosen: read anew, over what the editor holds.
    editor()->setPlainText("typed");
    form_->ShowCard("[Bob] 2001/05/15");
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
    // A card the list does not hold changes nothing.
    form_->ShowCard("[Nobody] 1");
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
    QCOMPARE(editor()->toPlainText(), QString("Birthday on Friday"));
}

void TestListTools::deleteReachesTheKeeperAndTakingItBackGivesBack()
{
    // Writes down what it is told, and what it gives back.
    struct Keeper final : DeletedCardKeeper {
        QStringList log;
        GiveBack cardsDeleted(const std::string& header) override
        {
            const QString card = QString::fromStdString(header);
            log << "deleted " + card;
            return [this, card] { log << "given back " + card; };
        }
    } keeper;
    openForm();
    form_->findChild<CardBook*>()->setKeeper(&keeper);
    choose(1);
    click("ktBevelButton3");
    QCOMPARE(keeper.log, QStringList{"deleted [Bob] 2001/05/15"});
    pressUndo();
    QCOMPARE(keeper.log, QStringList({"deleted [Bob] 2001/05/15", "given back [Bob] 2001/05/15"}));
    // Given back once: there is nothing more to take back.
    pressUndo();
    QCOMPARE(keeper.log.size(), 2);
}

void TestListTools::undoPutsTheCardsBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("row");
    QTest::newRow("first") << ThreeCards << 0;
    QTest::newRow("middle") << ThreeCards << 1;
    QTest::newRow("last") << ThreeCards << 2;
    // Both cards of a header held twice go, and both come back in their places.
    QTest::newRow("header held twice")
        << QByteArray("[A] d\r\nx\r\n[B] d\r\ny\r\n[A] d\r\nz\r\nw\r\n[C] d\r\n") << 2;
    // The delete drops these lines from the other cards; the undo gives them back.
    QTest::newRow("a new file's filler, empty lines in other cards")
        << QByteArray(" \r\n[A] d\r\nx\r\n\r\n \r\ny\r\n[B] d\r\nb\r\n[C] d\r\n\r\nc\r\n") << 1;
}

void TestListTools::undoPutsTheCardsBackByteForByte()
{
    QFETCH(QByteArray, file);
    QFETCH(int, row);
    openForm(file);
    const QStringList before = entries();
    choose(row);
    click("ktBevelButton3");
    QVERIFY(cardFile() != file);

    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cardFile(), file);
    QCOMPARE(entries(), before);
    QVERIFY(messages().isEmpty());
}

void TestListTools::undoTakesBackEachDeleteInTurn()
{
    openForm();
    choose(2);
    click("ktBevelButton3");
    const QByteArray afterFirst = cardFile();
    choose(0);
    click("ktBevelButton3");
    QCOMPARE(entries(), QStringList{"[Bob] 2001/05/15"});

    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cardFile(), afterFirst);
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cardFile(), ThreeCards);
    // Nothing more to take back.
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cardFile(), ThreeCards);
    QCOMPARE(entries().size(), 3);
}

void TestListTools::undoThatFailsStaysUndoable()
{
    openForm();
    choose(1);
    click("ktBevelButton3");
    const QByteArray deleted = cardFile();
    // The permission bits stop everyone but root; the seam stops root too.
    QVERIFY(QFile::setPermissions(cardFilePath(), QFileDevice::ReadOwner));
    FaultSeam::refuseWrites(cardFilePath().toStdString(), EACCES);

    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes_->boxes().size(), 1);
    QCOMPARE(boxes_->boxes().first().text, QString("File access denied."));
    QCOMPARE(cardFile(), deleted);
    QCOMPARE(entries().size(), 2);

    FaultSeam::reset();
    QVERIFY(
        QFile::setPermissions(cardFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Back from the error box, as the window system does.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes_->boxes().size(), 1);
    QCOMPARE(cardFile(), ThreeCards);
    QCOMPARE(entries().size(), 3);
}

// The new file took the old one's place before the folder's sync failed: the
// card is back, the list shows it once, and a second undo writes nothing.
void TestListTools::undoWhoseFolderSyncFailsIsNotRepeated()
{
    openForm();
    choose(1);
    click("ktBevelButton3");
    FaultSeam::recordCalls();
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    const std::vector<std::string> calls = FaultSeam::recordedCalls();
    const auto lastSync = std::find(calls.rbegin(), calls.rend(), "fsync");
    QVERIFY(lastSync != calls.rend());
    const long syncCall = long(calls.rend() - lastSync);
    QCOMPARE(cardFile(), ThreeCards);
    FaultSeam::reset();

    choose(1);
    click("ktBevelButton3");
    FaultSeam::failAt(syncCall, EIO);
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(messages(), QStringList{"I/O error 1005."});
    QCOMPARE(cardFile(), ThreeCards);
    QCOMPARE(entries(), (QStringList{"[Anna] 2001/05/14", "[Bob] 2001/05/15",
                                     QString::fromUtf8("[Caf\xc3\xa9] 2001/05/16")}));

    FaultSeam::reset();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cardFile(), ThreeCards);
    QCOMPARE(entries().size(), 3);
    QCOMPARE(messages().size(), 1);
}

// Ctrl+S writes the editor's lines as the chosen card's body and leaves the
// list, the choice, the ID field and every other byte as they were.
void TestListTools::saveWritesTheEditorsLinesInPlace_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("inList");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray newFile = " \r\n[A] d\r\na\r\n[B] d\r\nb\r\n";
    QTest::newRow("a new file, from the editor")
        << newFile << 1 << false << QByteArray(" \r\n[A] d\r\na\r\n[B] d\r\nnew\r\nlines\r\n");
    QTest::newRow("a new file, from the list")
        << newFile << 0 << true << QByteArray(" \r\n[A] d\r\nnew\r\nlines\r\n[B] d\r\nb\r\n");
    QTest::newRow("empty lines in other cards stay")
        << QByteArray("[A] d\r\n\r\na\r\n[B] d\r\nb\r\n[C] d\r\n \r\n") << 1 << false
        << QByteArray("[A] d\r\n\r\na\r\n[B] d\r\nnew\r\nlines\r\n[C] d\r\n \r\n");
    QTest::newRow("a header held twice: the one chosen")
        << QByteArray("[A] d\r\nx\r\n[B] d\r\ny\r\n[A] d\r\nz\r\n") << 2 << false
        << QByteArray("[A] d\r\nx\r\n[B] d\r\ny\r\n[A] d\r\nnew\r\nlines\r\n");
}

void TestListTools::saveWritesTheEditorsLinesInPlace()
{
    QFETCH(QByteArray, file);
    QFETCH(int, row);
    QFETCH(bool, inList);
    QFETCH(QByteArray, expected);
    openForm(file);
    QTest::keyClicks(idField(), "typed");
    const QStringList before = entries();
    choose(row);
    const QStringList chosenBefore = chosen();
    retypeNote({"new", "lines"});
    pressSave(inList);

    QCOMPARE(cardFile(), expected);
    QCOMPARE(entries(), before);
    QCOMPARE(chosen(), chosenBefore);
    QCOMPARE(idField()->text(), QString("typed"));
    QCOMPARE(editor()->toPlainText(), QString("new\nlines"));
    QVERIFY(messages().isEmpty());
}

// With no card chosen, or the body as the file holds it, the file is not
// even rewritten, and there is no save to take back.
void TestListTools::saveWritesNothing_data()
{
    QTest::addColumn<bool>("chooseCard");
    QTest::newRow("no card chosen") << false;
    QTest::newRow("the body unchanged") << true;
}

void TestListTools::saveWritesNothing()
{
    QFETCH(bool, chooseCard);
    openForm();
    // A rewrite would put a new file in its place.
    const auto fileNumber = [this] {
        struct stat status = {};
        return ::stat(QFile::encodeName(cardFilePath()).constData(), &status) == 0 ? status.st_ino
                                                                                   : ino_t(0);
    };
    const ino_t before = fileNumber();
    if (chooseCard)
        choose(1);
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    if (!chooseCard)
        QTest::keyClicks(editor(), "a note");
    pressSave(false);

    QCOMPARE(cardFile(), ThreeCards);
    QCOMPARE(fileNumber(), before);
    QVERIFY(messages().isEmpty());
    QCOMPARE(listMenu().last(), QString("Undo Delete (off)"));
}

// A save that cannot be written tells why and leaves the editor as typed.
void TestListTools::refusedSaveKeepsTheEditor_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("note");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only file") << true << QStringList{"new"} << "File access denied.";
    QTest::newRow("first line empty, as Create refuses it")
        << false << QStringList{"", "new"} << "No data entered!!!";
}

void TestListTools::refusedSaveKeepsTheEditor()
{
    QFETCH(bool, readOnly);
    QFETCH(QStringList, note);
    QFETCH(QString, message);
    openForm();
    if (readOnly) {
        // The permission bits stop everyone but root; the seam stops root too.
        QVERIFY(QFile::setPermissions(cardFilePath(), QFileDevice::ReadOwner));
        FaultSeam::refuseWrites(cardFilePath().toStdString(), EACCES);
    }
    choose(1);
    retypeNote(note);
    pressSave(false);

    QCOMPARE(messages(), QStringList{message});
    QCOMPARE(cardFile(), ThreeCards);
    QCOMPARE(editor()->toPlainText(), note.join('\n'));
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
}

void TestListTools::undoOfASaveGivesTheBytesAndTheBodyBack()
{
    const QByteArray file = " \r\n[A] d\r\na\r\n\r\n[B] d\r\nb1\r\n \r\nb2\r\n[C] d\r\n";
    openForm(file);
    const QStringList before = entries();
    choose(1);
    retypeNote({"changed"});
    pressSave(false);
    QVERIFY(cardFile() != file);

    pressUndo();
    QCOMPARE(cardFile(), file);
    QCOMPARE(entries(), before);
    QCOMPARE(chosen(), QStringList{"[B] d"});
    QCOMPARE(editor()->toPlainText(), QString("b1\n \nb2"));
    QVERIFY(messages().isEmpty());
}

void TestListTools::savesAndDeletesAreTakenBackNewestFirst()
{
    const QByteArray file = " \r\n[A] d\r\na\r\n\r\n[B] d\r\nb\r\n[C] d\r\n \r\nc\r\n";
    openForm(file);
    choose(0);
    retypeNote({"changed"});
    pressSave(false);
    const QByteArray saved = cardFile();
    QCOMPARE(saved, " \r\n[A] d\r\nchanged\r\n[B] d\r\nb\r\n[C] d\r\n \r\nc\r\n");
    choose(1);
    click("ktBevelButton3");
    QCOMPARE(cardFile(), "[A] d\r\nchanged\r\n[C] d\r\nc\r\n");

    pressUndo();
    QCOMPARE(cardFile(), saved);
    QCOMPARE(entries(), (QStringList{"[A] d", "[B] d", "[C] d"}));
    pressUndo();
    QCOMPARE(cardFile(), file);
    QCOMPARE(entries(), (QStringList{"[A] d", "[B] d", "[C] d"}));
    QVERIFY(messages().isEmpty());
}

void TestListTools::listFollowsAnotherProgramsRewrite()
{
    openForm();
    choose(1);
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor(), " typed");
    const QString note = editor()->toPlainText();

    // Saved the way editors and sync tools do: a new file renamed over it.
    QProcess writer;
    writer.setWorkingDirectory(QFileInfo(cardFilePath()).path());
    writer.start("sh", {"-c", "printf '[Zed] 1\\r\\nz\\r\\n[Bob] 2001/05/15\\r\\nb\\r\\n' > new && "
                              "mv new cards.txt"});
    QVERIFY(writer.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(entries(), (QStringList{"[Zed] 1", "[Bob] 2001/05/15"}),
                              FollowTimeout);
    QCOMPARE(chosen(), QStringList{"[Bob] 2001/05/15"});
    QCOMPARE(editor()->toPlainText(), note);

    // Watched again after the rename: a second rewrite is followed too.
    writer.start("sh", {"-c", "printf '[Solo] 2\\r\\n' > cards.txt"});
    QVERIFY(writer.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(entries(), QStringList{"[Solo] 2"}, FollowTimeout);
    QVERIFY(chosen().isEmpty());
    QVERIFY(messages().isEmpty());
}

// A window left in the tray follows the file all the same, so its first
// showing lists what the file holds by then.
void TestListTools::windowNeverShownFollowsTheFile()
{
    writeCardFile(ThreeCards);
    form_ = MakeWindow(cards_->data());
    QSignalSpy relisted(form_->findChild<CardBook*>(), &CardBook::relisted);
    rewriteElsewhere("[Solo] 2\r\n");
    QVERIFY(relisted.wait(FollowTimeout));

    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(entries(), QStringList{"[Solo] 2"});
}

// The chosen card moved and its body changed in the file: it stays chosen,
// the editor keeps what was read, and a delete takes that card.
void TestListTools::chosenCardStaysChosenAndUnreadAcrossARewrite_data()
{
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("rewritten");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("afterDelete");

    const QByteArray zedAndBob = "[Zed] 1\r\nz\r\n[Bob] 2001/05/15\r\nb\r\n";
    QTest::newRow("find closed, the card moved down")
        << QString() << 0 << zedAndBob + "[Anna] 2001/05/14\r\nchanged elsewhere\r\n"
        << QStringList{"[Zed] 1", "[Bob] 2001/05/15", "[Anna] 2001/05/14"} << "Call about the CAR"
        << zedAndBob;
    QTest::newRow("find open, the card moved up among those shown")
        << "2001/05/1" << 2
        << QByteArray("[Zed] 1\r\nz\r\n[Caf\xc3\xa9] 2001/05/16\r\nchanged elsewhere\r\n"
                      "[Bob] 2001/05/15\r\nb\r\n")
        << QStringList{QString::fromUtf8("[Caf\xc3\xa9] 2001/05/16"), "[Bob] 2001/05/15"}
        << QString::fromUtf8("R\xc3\xa9union \xc3\xa0 9h") << zedAndBob;
}

void TestListTools::chosenCardStaysChosenAndUnreadAcrossARewrite()
{
    QFETCH(QString, sought);
    QFETCH(int, row);
    QFETCH(QByteArray, rewritten);
    QFETCH(QStringList, shown);
    QFETCH(QString, body);
    QFETCH(QByteArray, afterDelete);
    openForm();
    if (!sought.isEmpty())
        find(sought);
    choose(row);
    const QStringList chosenBefore = chosen();
    QCOMPARE(editor()->toPlainText(), body);

    rewriteElsewhere(rewritten);
    QTRY_COMPARE_WITH_TIMEOUT(entries(), shown, FollowTimeout);
    QCOMPARE(chosen(), chosenBefore);
    QCOMPARE(editor()->toPlainText(), body);
    QCOMPARE(findField()->isVisible(), !sought.isEmpty());

    click("ktBevelButton3");
    QCOMPARE(cardFile(), afterDelete);
    QVERIFY(messages().isEmpty());
}

void TestListTools::ownChangesAreNotReadAgain()
{
    openForm();
    choose(0);
    FaultSeam::recordCalls();
    click("ktBevelButton3");
    const auto deleteCalls = FaultSeam::recordedCalls().size();
    QTest::qWait(FollowTimeout / 2);
    QCOMPARE(FaultSeam::recordedCalls().size(), deleteCalls);
    QCOMPARE(entries().size(), 2);
}

void TestListTools::vanishedFileLeavesTheList()
{
    openForm();
    QVERIFY(QFile::remove(cardFilePath()));
    QTest::qWait(FollowTimeout / 2);
    QCOMPARE(entries().size(), 3);
    QVERIFY(messages().isEmpty());

    writeCardFile("[Back] 3\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(entries(), QStringList{"[Back] 3"}, FollowTimeout);
}

void TestListTools::nextRoutineRemakesAVanishedFile()
{
    openForm();
    QVERIFY(QFile::remove(cardFilePath()));
    createCard("Dora", "new");

    QVERIFY(messages().isEmpty());
    QVERIFY(cardFile().startsWith(" \r\n[Dora] "));
    QVERIFY(cardFile().endsWith("\r\nnew\r\n"));
    QCOMPARE(entries().size(), 1);
    QVERIFY(entries().first().startsWith("[Dora] "));
}

QTEST_MAIN(TestListTools)
#include "tst_listtools.moc"
