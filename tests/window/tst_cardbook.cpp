#include "window/CardBook.h"

#include "platform/io/InOutError.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/store/CardFolder.h"
#include "window/CardListModel.h"
#include "window/DeletedCardKeeper.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <functional>

// The card book on its own, with no window: each change reaches the file and
// the list together, and is taken back in both.
namespace
{
using L = QList<QByteArray>;

// A routine of the book, and what it handed back: a row or a count in
// decimal, "saved" or "unchanged", or "start" and the body lines read.
using Routine = std::function<L(CardBook&)>;

const L ThreeHeaders{"[Anna] 2001/05/14", "[Bob] 2001/05/15", "[Caf\xc3\xa9] 2001/05/16"};
// One header held by two cards, another card between them.
const QByteArray Twins = "[A] d\r\nx\r\n[B] d\r\ny\r\n[A] d\r\nz\r\n";

L Number(int value)
{
    return {QByteArray::number(value)};
}

Routine Add(const QByteArray& id, const L& note)
{
    return [=](CardBook& book) {
        return Number(book.add(id.toStdString(), "2001/05/17", StdLines(note)));
    };
}

Routine Remove(int row)
{
    return [=](CardBook& book) { return Number(int(book.remove(row))); };
}

Routine Save(int row, const L& note)
{
    return
        [=](CardBook& book) { return L{book.save(row, StdLines(note)) ? "saved" : "unchanged"}; };
}

Routine Read(int row)
{
    return [=](CardBook& book) {
        L out;
        book.readBody(
            row, [&] { out << "start"; },
            [&](const std::string& line) { out << QByteArray::fromStdString(line); });
        return out;
    };
}

Routine TakeBack()
{
    return [](CardBook& book) { return Number(book.takeBack()); };
}

L Listed(const CardBook& book)
{
    L headers;
    for (int row = 0; row < book.cards()->rowCount(); ++row) {
        const std::string_view header = book.cards()->header(row);
        headers << QByteArray(header.data(), qsizetype(header.size()));
    }
    return headers;
}

// The code of the InOutError routine throws, or 0 when it throws none.
int ErrorOf(const std::function<void()>& routine)
{
    try {
        routine();
    } catch (const InOutError& error) {
        return error.code();
    }
    return 0;
}

// Writes down the header of each delete it is told of, and of each it gives
// back what the delete took.
struct Keeper final : DeletedCardKeeper {
    L deleted;
    L givenBack;

    GiveBack cardsDeleted(const std::string& header) override
    {
        const QByteArray card = QByteArray::fromStdString(header);
        deleted << card;
        return [this, card] { givenBack << card; };
    }
};
} // namespace
Q_DECLARE_METATYPE(Routine)

class TestCardBook final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachChangeIsTakenBack_data();
    void eachChangeIsTakenBack();
    void changesAreTakenBackNewestFirst();
    void failedTakeBackIsReportedOnce_data();
    void failedTakeBackIsReportedOnce();
    void nextRoutineRemakesAVanishedFile_data();
    void nextRoutineRemakesAVanishedFile();
    void bodyOfReadsTheFirstCardWithTheHeader_data();
    void bodyOfReadsTheFirstCardWithTheHeader();
    void bodyOfNeverMakesAVanishedFileAnew();
    void aCopyPutBackByUndoStaysPut();

private:
    // Writes bytes as the card file and opens the book on it.
    void open(const QByteArray& bytes);

    std::unique_ptr<CardFolder> folder_;
    std::unique_ptr<CardBook> book_;
    Keeper keeper_;
};

void TestCardBook::init()
{
    folder_ = std::make_unique<CardFolder>();
    keeper_ = Keeper();
}

void TestCardBook::cleanup()
{
    book_.reset();
    FaultSeam::reset();
    folder_.reset();
}

void TestCardBook::open(const QByteArray& bytes)
{
    folder_->write(bytes);
    book_ = std::make_unique<CardBook>(folder_->data());
    book_->setKeeper(&keeper_);
    book_->open();
}

void TestCardBook::eachChangeIsTakenBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Routine>("change");
    QTest::addColumn<L>("handedBack");
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<L>("listed");
    QTest::addColumn<L>("told");
    // What takeBack() takes back after it, and the row it then hands back
    // (-1: nothing, the file stays changed).
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("takenBackRow");

    constexpr int NothingNext = int(CardBook::Change::Nothing);
    constexpr int DeleteNext = int(CardBook::Change::Delete);
    constexpr int SaveNext = int(CardBook::Change::Save);
    QTest::newRow("add, listed last")
        << ThreeCards << Add("Dora", {"new", "lines"}) << L{"3"}
        << ThreeCards + "[Dora] 2001/05/17\r\nnew\r\nlines\r\n"
        << ThreeHeaders + L{"[Dora] 2001/05/17"} << L{} << NothingNext << -1;
    QTest::newRow("remove the first card")
        << ThreeCards << Remove(0) << L{"1"}
        << QByteArray("[Bob] 2001/05/15\r\nBirthday on Friday\r\n"
                      "[Caf\xc3\xa9] 2001/05/16\r\nR\xc3\xa9union \xc3\xa0 9h\r\n")
        << L{"[Bob] 2001/05/15", "[Caf\xc3\xa9] 2001/05/16"} << L{"[Anna] 2001/05/14"} << DeleteNext
        << 0;
    QTest::newRow("remove a header held twice")
        << Twins << Remove(2) << L{"2"} << QByteArray("[B] d\r\ny\r\n") << L{"[B] d"} << L{"[A] d"}
        << DeleteNext << 0;
    QTest::newRow("save the last card")
        << ThreeCards << Save(2, {"new", "lines"}) << L{"saved"}
        << QByteArray("[Anna] 2001/05/14\r\nCall about the CAR\r\n"
                      "[Bob] 2001/05/15\r\nBirthday on Friday\r\n"
                      "[Caf\xc3\xa9] 2001/05/16\r\nnew\r\nlines\r\n")
        << ThreeHeaders << L{} << SaveNext << 2;
    QTest::newRow("save the second of a header held twice")
        << Twins << Save(2, {"new"}) << L{"saved"}
        << QByteArray("[A] d\r\nx\r\n[B] d\r\ny\r\n[A] d\r\nnew\r\n")
        << L{"[A] d", "[B] d", "[A] d"} << L{} << SaveNext << 2;
    QTest::newRow("save the body the card has")
        << ThreeCards << Save(1, {"Birthday on Friday"}) << L{"unchanged"} << ThreeCards
        << ThreeHeaders << L{} << NothingNext << -1;
}

void TestCardBook::eachChangeIsTakenBack()
{
    QFETCH(QByteArray, file);
    QFETCH(Routine, change);
    QFETCH(L, handedBack);
    QFETCH(QByteArray, changed);
    QFETCH(L, listed);
    QFETCH(L, told);
    QFETCH(int, next);
    QFETCH(int, takenBackRow);
    open(file);
    const L before = Listed(*book_);
    QSignalSpy relisted(book_.get(), &CardBook::relisted);

    L out;
    QCOMPARE(ErrorOf([&] { out = change(*book_); }), 0);
    QCOMPARE(out, handedBack);
    QCOMPARE(folder_->bytes(), changed);
    QCOMPARE(Listed(*book_), listed);
    QCOMPARE(keeper_.deleted, told);
    QCOMPARE(int(book_->nextTakeBack()), next);
    QCOMPARE(book_->canTakeBack(), next != int(CardBook::Change::Nothing));

    QCOMPARE(book_->takeBack(), takenBackRow);
    QCOMPARE(folder_->bytes(), takenBackRow < 0 ? changed : file);
    QCOMPARE(Listed(*book_), takenBackRow < 0 ? listed : before);
    QCOMPARE(keeper_.givenBack, told);
    QCOMPARE(book_->nextTakeBack(), CardBook::Change::Nothing);
    QCOMPARE(relisted.size(), 0);
}

void TestCardBook::changesAreTakenBackNewestFirst()
{
    open(ThreeCards);
    Save(0, {"changed"})(*book_);
    Remove(1)(*book_);
    Add("Dora", {"new"})(*book_);
    const QByteArray added = folder_->bytes();
    QCOMPARE(added, "[Anna] 2001/05/14\r\nchanged\r\n[Caf\xc3\xa9] 2001/05/16\r\n"
                    "R\xc3\xa9union \xc3\xa0 9h\r\n[Dora] 2001/05/17\r\nnew\r\n");

    // The add is not taken back; the delete before it is, Bob in his place.
    QCOMPARE(book_->nextTakeBack(), CardBook::Change::Delete);
    QCOMPARE(book_->takeBack(), 1);
    QCOMPARE(folder_->bytes(), "[Anna] 2001/05/14\r\nchanged\r\n[Bob] 2001/05/15\r\n"
                               "Birthday on Friday\r\n[Caf\xc3\xa9] 2001/05/16\r\n"
                               "R\xc3\xa9union \xc3\xa0 9h\r\n[Dora] 2001/05/17\r\nnew\r\n");
    QCOMPARE(Listed(*book_), ThreeHeaders + L{"[Dora] 2001/05/17"});
    QCOMPARE(book_->nextTakeBack(), CardBook::Change::Save);
    QCOMPARE(book_->takeBack(), 0);
    QCOMPARE(Read(0)(*book_), (L{"start", "Call about the CAR"}));
    QCOMPARE(folder_->bytes(), ThreeCards + "[Dora] 2001/05/17\r\nnew\r\n");
    QCOMPARE(book_->nextTakeBack(), CardBook::Change::Nothing);
    QCOMPARE(book_->takeBack(), -1);
}

// A take-back refused before the file changed stays to be taken back; one
// whose folder could not be put on disk after the file took its place is
// done, told once, and not done again.
void TestCardBook::failedTakeBackIsReportedOnce_data()
{
    QTest::addColumn<Routine>("change");
    QTest::addColumn<bool>("afterReplacing");
    QTest::addColumn<L>("told");

    QTest::newRow("delete, refused") << Remove(1) << false << L{};
    QTest::newRow("delete, folder sync fails") << Remove(1) << true << L{"[Bob] 2001/05/15"};
    QTest::newRow("save, refused") << Save(1, {"new"}) << false << L{};
    QTest::newRow("save, folder sync fails") << Save(1, {"new"}) << true << L{};
}

void TestCardBook::failedTakeBackIsReportedOnce()
{
    QFETCH(Routine, change);
    QFETCH(bool, afterReplacing);
    QFETCH(L, told);
    open(ThreeCards);

    // A take-back that goes through, for its last sync: the folder's, once
    // the new file is in place.
    change(*book_);
    FaultSeam::recordCalls();
    QCOMPARE(book_->takeBack(), 1);
    const std::vector<std::string> calls = FaultSeam::recordedCalls();
    const auto lastSync = std::find(calls.rbegin(), calls.rend(), "fsync");
    QVERIFY(lastSync != calls.rend());
    const long folderSync = long(calls.rend() - lastSync);
    FaultSeam::reset();
    QCOMPARE(folder_->bytes(), ThreeCards);

    change(*book_);
    const QByteArray changed = folder_->bytes();
    const CardBook::Change next = book_->nextTakeBack();
    keeper_.givenBack.clear();
    if (afterReplacing)
        FaultSeam::failAt(folderSync, EIO);
    else
        FaultSeam::refuseWrites(folder_->programFolder().toStdString(), EACCES);
    QCOMPARE(ErrorOf([this] { book_->takeBack(); }),
             afterReplacing ? InOutError::OtherErrnoBase + EIO : InOutError::AccessDenied);
    FaultSeam::reset();
    QCOMPARE(keeper_.givenBack, told);
    QCOMPARE(folder_->bytes(), afterReplacing ? ThreeCards : changed);
    const L withoutBob{"[Anna] 2001/05/14", "[Caf\xc3\xa9] 2001/05/16"};
    QCOMPARE(Listed(*book_),
             afterReplacing || next == CardBook::Change::Save ? ThreeHeaders : withoutBob);
    QCOMPARE(book_->nextTakeBack(), afterReplacing ? CardBook::Change::Nothing : next);

    // Once more, nothing failing: what stayed is taken back, and only that.
    int row = 0;
    QCOMPARE(ErrorOf([&] { row = book_->takeBack(); }), 0);
    QCOMPARE(row, afterReplacing ? -1 : 1);
    QCOMPARE(folder_->bytes(), ThreeCards);
    QCOMPARE(Listed(*book_), ThreeHeaders);
    QCOMPARE(keeper_.givenBack.size(), next == CardBook::Change::Delete ? 1 : 0);
}

// Another program took the card file away; the book's next routine makes it
// anew, as at start-up, lists what it holds and only then does its work.
void TestCardBook::nextRoutineRemakesAVanishedFile_data()
{
    QTest::addColumn<Routine>("before");
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<L>("handedBack");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<L>("listed");

    const Routine nothing = [](CardBook&) { return L{}; };
    QTest::newRow("add") << nothing << Add("Dora", {"new"}) << L{"0"}
                         << QByteArray(" \r\n[Dora] 2001/05/17\r\nnew\r\n")
                         << L{"[Dora] 2001/05/17"};
    // The card at the row before is no longer in the file, which reads as
    // one empty line; a delete rewrites the file all the same, without its
    // filler line.
    QTest::newRow("read") << nothing << Read(1) << L{"start", ""} << QByteArray(" \r\n") << L{};
    QTest::newRow("remove") << nothing << Remove(1) << L{"0"} << QByteArray("") << L{};
    QTest::newRow("save") << nothing << Save(1, {"new"}) << L{"unchanged"} << QByteArray(" \r\n")
                          << L{};
    QTest::newRow("take back a delete")
        << Remove(1) << TakeBack() << L{"0"}
        << QByteArray(" \r\n[Bob] 2001/05/15\r\nBirthday on Friday\r\n") << L{"[Bob] 2001/05/15"};
}

void TestCardBook::nextRoutineRemakesAVanishedFile()
{
    QFETCH(Routine, before);
    QFETCH(Routine, routine);
    QFETCH(L, handedBack);
    QFETCH(QByteArray, file);
    QFETCH(L, listed);
    open(ThreeCards);
    before(*book_);
    QSignalSpy relisted(book_.get(), &CardBook::relisted);
    keeper_.deleted.clear();
    QVERIFY(QFile::remove(folder_->cardPath()));

    L out;
    QCOMPARE(ErrorOf([&] { out = routine(*book_); }), 0);
    QCOMPARE(out, handedBack);
    QCOMPARE(relisted.size(), 1);
    QCOMPARE(folder_->bytes(), file);
    QCOMPARE(Listed(*book_), listed);
    QCOMPARE(keeper_.deleted.size(), 0);
    QCOMPARE(book_->canTakeBack(), false);
}

void TestCardBook::bodyOfReadsTheFirstCardWithTheHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QStringList>("body");
    QTest::newRow("a card") << QByteArray("[Bob] 2") << QStringList({"b1", "b2"});
    QTest::newRow("a header held twice: the first card")
        << QByteArray("[Anna] 1") << QStringList{"a"};
    QTest::newRow("a card the file does not hold") << QByteArray("[Nobody] 9") << QStringList();
}

void TestCardBook::bodyOfReadsTheFirstCardWithTheHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(QStringList, body);
    CardFolder folder;
    folder.write(Lines({"[Anna] 1", "a", "[Bob] 2", "b1", "b2", "[Anna] 1", "second"}));
    CardBook book(folder.data());
    book.open();
    QStringList read;
    for (const std::string& line : book.bodyOf(header.toStdString()))
        read << QString::fromStdString(line);
    QCOMPARE(read, body);
}

// Another program took the card file away: reading a body for a reminder
// tells so, and leaves the folder as it found it.
void TestCardBook::bodyOfNeverMakesAVanishedFileAnew()
{
    CardFolder folder;
    folder.write(Lines({"[Anna] 1", "a"}));
    CardBook book(folder.data());
    book.open();
    QVERIFY(QFile::remove(folder.cardPath()));
    const QStringList before = folder.entries();
    QVERIFY_THROWS_EXCEPTION(InOutError, book.bodyOf("[Anna] 1"));
    QCOMPARE(folder.entries(), before);
    QVERIFY(!QFile::exists(folder.cardPath()));
}

// A merge tells its counts each in its place; taken back, the copy is back
// beside the file and stays there, though the folder is looked at again.
void TestCardBook::aCopyPutBackByUndoStaysPut()
{
    CardFolder folder;
    folder.write(ThreeCards);
    CardBook book(folder.data(), folder.path(QStringLiteral("state")).toStdString());
    book.open();
    QByteArray there = ThreeCards;
    there.replace("Call about the CAR", "Call about the van");
    there += "[Dora] 1\r\nd\r\n[Erik] 2\r\ne\r\n";
    const QString copy =
        folder.programFolder() + QStringLiteral("/cards.sync-conflict-20240601-120000-ABC.txt");
    WriteFileBytes(copy, there);
    QSignalSpy merged(&book, &CardBook::merged);
    book.mergeConflictCopies();
    QCOMPARE(merged.count(), 1);
    QCOMPARE(
        merged.at(0),
        QVariantList({QVariant::fromValue(std::size_t(2)), QVariant::fromValue(std::size_t(1)),
                      QVariant::fromValue(std::size_t(0)), QVariant::fromValue(std::size_t(0))}));
    QVERIFY(!QFile::exists(copy));

    QCOMPARE(book.nextTakeBack(), CardBook::Change::Merge);
    book.takeBack();
    QCOMPARE(folder.bytes(), ThreeCards);
    QVERIFY(QFile::exists(copy));
    book.mergeConflictCopies();
    QTest::qWait(500);
    QCOMPARE(merged.count(), 1);
    QCOMPARE(folder.bytes(), ThreeCards);
    QCOMPARE(FileBytes(copy), there);
}

QTEST_GUILESS_MAIN(TestCardBook)
#include "tst_cardbook.moc"
