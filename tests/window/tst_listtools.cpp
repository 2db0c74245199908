#include "CardBook.h"
#include "FaultSeam.h"
#include "ModalBoxCatcher.h"
#include "WindowCards.h"
#include "fVisible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

// Finding cards, taking back a delete and following the card file, in the
// reminder window as a person uses it.
namespace
{
const QByteArray ThreeCards = "[Anna] 2001/05/14\r\n"
                              "Call about the CAR\r\n"
                              "[Bob] 2001/05/15\r\n"
                              "Birthday on Friday\r\n"
                              "[Caf\xc3\xa9] 2001/05/16\r\n"
                              "R\xc3\xa9union \xc3\xa0 9h\r\n";
// Long enough for the watcher to settle and read once.
constexpr int FollowTimeout = 3000;
} // namespace

class TestListTools final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Tindalor"); }
    void init();
    void cleanup();

    void findShowsTheCardsThatHoldTheText_data();
    void findShowsTheCardsThatHoldTheText();
    void escapeShowsEveryCardWithTheChoiceKept();
    void deleteWorksOnTheCardsShown();
    void createClosesFindFirst();
    void listMenuOffersItsTools_data();
    void listMenuOffersItsTools();
    void remindMeAsksForTheChosenCard();
    void showCardChoosesAndReadsIt();
    void deleteAndUndoTellTheHeader();
    void undoPutsTheCardsBackByteForByte_data();
    void undoPutsTheCardsBackByteForByte();
    void undoTakesBackEachDeleteInTurn();
    void undoThatFailsStaysUndoable();

    void listFollowsAnotherProgramsRewrite();
    void ownChangesAreNotReadAgain();
    void vanishedFileLeavesTheList();
    void nextRoutineRemakesAVanishedFile();

private:
    QString cardFilePath() const { return cards_->cardFilePath(); }
    void writeCardFile(const QByteArray& bytes) const { QVERIFY(cards_->write(bytes)); }
    QByteArray cardFile() const { return cards_->bytes(); }
    void openForm(const QByteArray& bytes = ThreeCards);
    QListView* list() const { return form_->findChild<QListView*>("ListBox1"); }
    QPlainTextEdit* editor() const { return form_->findChild<QPlainTextEdit*>("Memo1"); }
    QLineEdit* findField() const { return form_->findChild<QLineEdit*>("FindField"); }
    QStringList entries() const { return Entries(*list()); }
    QStringList chosen() const { return Chosen(*list()); }
    void choose(int row) const { ClickRow(*list(), row); }
    void find(const QString& text) const;
    void click(const char* button) const;
    // Opens the list's menu and hands it to use, then closes it.
    void useListMenu(const std::function<void(QMenu& menu)>& use);
    // Types an ID and a one-line note and presses "Create Mib".
    void createCard(const QString& id, const QString& note) const;

    std::unique_ptr<WindowCards> cards_;
    std::unique_ptr<ModalBoxCatcher> boxes_;
    std::unique_ptr<TViewableForm> form_;
};

void TestListTools::init()
{
    cards_ = std::make_unique<WindowCards>();
    boxes_ = std::make_unique<ModalBoxCatcher>();
}

void TestListTools::cleanup()
{
    form_.reset();
    FaultSeam::reset();
    boxes_.reset();
    cards_.reset();
}

void TestListTools::openForm(const QByteArray& bytes)
{
    writeCardFile(bytes);
    form_ = ShowWindowOn(*cards_);
    QVERIFY(form_);
}

void TestListTools::find(const QString& text) const
{
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(findField() && findField()->isVisible());
    QCOMPARE(QApplication::focusWidget(), findField());
    QTest::keyClicks(findField(), text);
}

void TestListTools::click(const char* button) const
{
    QTest::mouseClick(form_->findChild<QAbstractButton*>(button), Qt::LeftButton);
}

void TestListTools::createCard(const QString& id, const QString& note) const
{
    auto* idField = form_->findChild<QLineEdit*>("Edit1");
    QTest::mouseClick(idField, Qt::LeftButton);
    QTest::keyClicks(idField, id);
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor(), note);
    click("ktBevelButton2");
}

void TestListTools::findShowsTheCardsThatHoldTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("in a header") << "bob" << QStringList{"[Bob] 2001/05/15"};
    QTest::newRow("in a body, other case") << "about the car" << QStringList{"[Anna] 2001/05/14"};
    QTest::newRow("in every header") << "2001/05"
                                     << QStringList{"[Anna] 2001/05/14", "[Bob] 2001/05/15",
                                                    QString::fromUtf8("[Caf\xc3\xa9] 2001/05/16")};
    QTest::newRow("accented, other case")
        << QString::fromUtf8("R\xc3\x89UNION")
        << QStringList{QString::fromUtf8("[Caf\xc3\xa9] 2001/05/16")};
    QTest::newRow("nowhere") << "zebra" << QStringList{};
}

void TestListTools::findShowsTheCardsThatHoldTheText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    openForm();
    find(text);
    QCOMPARE(entries(), shown);
    QCOMPARE(cardFile(), ThreeCards);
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

void TestListTools::createClosesFindFirst()
{
    openForm();
    find("bob");
    createCard("Dora", "new");

    QVERIFY(findField()->isHidden());
    QCOMPARE(entries().size(), 4);
    QVERIFY(entries().last().startsWith("[Dora] "));
}

void TestListTools::listMenuOffersItsTools_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("nothing chosen")
        << "" << QStringList{"Find...", "Undo Delete (off)", "Remind Me... (off)"};
    QTest::newRow("after a delete")
        << "delete" << QStringList{"Find...", "Undo Delete", "Remind Me... (off)"};
    QTest::newRow("a card chosen")
        << "choose" << QStringList{"Find...", "Undo Delete (off)", "Remind Me..."};
}

void TestListTools::listMenuOffersItsTools()
{
    QFETCH(QString, before);
    QFETCH(QStringList, offered);
    openForm();
    if (!before.isEmpty())
        choose(0);
    if (before == "delete")
        click("ktBevelButton3");
    QStringList shown;
    useListMenu([&](QMenu& menu) {
        for (QAction* action : menu.actions())
            shown << action->text() + (action->isEnabled() ? "" : " (off)");
    });
    QCOMPARE(shown, offered);
}

void TestListTools::useListMenu(const std::function<void(QMenu& menu)>& use)
{
    bool used = false;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        use(*menu);
        menu->close();
        used = true;
    });
    emit list()->customContextMenuRequested({5, 5});
    QVERIFY(used);
}

void TestListTools::remindMeAsksForTheChosenCard()
{
    openForm();
    choose(2);
    QSignalSpy asked(form_.get(), &TViewableForm::remindMeRequested);
    useListMenu([](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->text() == "Remind Me...")
                action->trigger();
        }
    });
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

void TestListTools::deleteAndUndoTellTheHeader()
{
    openForm();
    auto* book = form_->findChild<CardBook*>();
    QSignalSpy deleted(book, &CardBook::deleted);
    QSignalSpy undeleted(book, &CardBook::undeleted);
    choose(1);
    click("ktBevelButton3");
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.front().front().value<std::string>(), "[Bob] 2001/05/15");
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undeleted.size(), 1);
    QCOMPARE(undeleted.front().front().value<std::string>(), "[Bob] 2001/05/15");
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
    QVERIFY(boxes_->boxes().isEmpty());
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
    QVERIFY(boxes_->boxes().isEmpty());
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
    QVERIFY(boxes_->boxes().isEmpty());

    writeCardFile("[Back] 3\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(entries(), QStringList{"[Back] 3"}, FollowTimeout);
}

void TestListTools::nextRoutineRemakesAVanishedFile()
{
    openForm();
    QVERIFY(QFile::remove(cardFilePath()));
    createCard("Dora", "new");

    QVERIFY(boxes_->boxes().isEmpty());
    QVERIFY(cardFile().startsWith(" \r\n[Dora] "));
    QVERIFY(cardFile().endsWith("\r\nnew\r\n"));
    QCOMPARE(entries().size(), 1);
    QVERIFY(entries().first().startsWith("[Dora] "));
}

QTEST_MAIN(TestListTools)
#include "tst_listtools.moc"
