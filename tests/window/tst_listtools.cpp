#include "FaultSeam.h"
#include "WindowFixture.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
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
    void deleteWorksOnTheCardsShown();
    void findFollowsADeleteWhileOpen();
    void createClosesFindFirst();
    void listMenuOffersFindAndUndo_data();
    void listMenuOffersFindAndUndo();
    void undoPutsTheCardsBackByteForByte_data();
    void undoPutsTheCardsBackByteForByte();
    void undoTakesBackEachDeleteInTurn();
    void undoThatFailsStaysUndoable();
    void undoWhoseFolderSyncFailsIsNotRepeated();

    void listFollowsAnotherProgramsRewrite();
    void ownChangesAreNotReadAgain();
    void vanishedFileLeavesTheList();
    void nextRoutineRemakesAVanishedFile();

private:
    void openForm(const QByteArray& bytes = ThreeCards) { WindowFixture::openForm(bytes); }
    QLineEdit* findField() const { return form_->findChild<QLineEdit*>("FindField"); }
    void find(const QString& text) const;
    // Types an ID and a one-line note and presses "Create Mib".
    void createCard(const QString& id, const QString& note) const;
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

void TestListTools::listMenuOffersFindAndUndo_data()
{
    QTest::addColumn<bool>("afterDelete");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("nothing deleted") << false << QStringList{"Find...", "Undo Delete (off)"};
    QTest::newRow("after a delete") << true << QStringList{"Find...", "Undo Delete"};
}

void TestListTools::listMenuOffersFindAndUndo()
{
    QFETCH(bool, afterDelete);
    QFETCH(QStringList, offered);
    openForm();
    if (afterDelete) {
        choose(0);
        click("ktBevelButton3");
    }
    QStringList shown;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            shown << action->text() + (action->isEnabled() ? "" : " (off)");
        menu->close();
    });
    emit list()->customContextMenuRequested({5, 5});
    QCOMPARE(shown, offered);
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
