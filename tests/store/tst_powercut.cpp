// Power cuts part way through every card routine and every change of the
// reminder file. The routine runs on a file system held in memory that keeps
// every change it makes; for each point of its call list, the states a power
// cut may leave there are built under two models of what reaches the disk,
// and each is opened with the real store or reminder file.

#include "platform/io/InOutError.h"
#include "store/CardStore.h"
#include "store/ReminderFile.h"
#include "tests/platform/io/FileTree.h"
#include "tests/platform/io/MemoryFileSystem.h"
#include "tests/platform/io/PowerCut.h"
#include "tests/store/CardOutcome.h"
#include "tests/store/PowerCutFolders.h"
#include "tests/store/PowerCutJudge.h"

#include <QTest>

#include <functional>
#include <map>
#include <optional>

namespace
{

using namespace cutfolders;

const std::string CopyPath = ProgramFolder + "/cards.sync-conflict-20240601-120000-ABCDEFG.txt";
const std::string KeptPath = KeptFolder + "/cards.sync-conflict-20240601-120000-ABCDEFG.txt";

const std::string SeveralCards = " \r\n"
                                 "[Anna] 2001/05/14\r\nCall about the car\r\nBring the papers\r\n"
                                 "[Bob] 2001/05/15\r\nBirthday on Friday\r\n"
                                 "[Cleo] 2001/05/16\r\nWater the plants\r\n";
const std::string HeaderHeldTwice = "[Anna] 1\r\na\r\n[Dup] 2\r\nfirst\r\n"
                                    "[Bob] 3\r\nb\r\n[Dup] 2\r\nsecond\r\n";

using Lines = std::vector<std::string>;

// More than two blocks of the disk.
Lines LongNote()
{
    Lines note;
    for (int i = 0; i < 150; ++i)
        note.push_back("line " + std::to_string(i) + " of a note that runs past a block");
    return note;
}

void AddShortCard(CardStore& store)
{
    store.AddCard("Fresh", "2024/06/01", {"Call back", "about it"});
}

void AddLongCard(CardStore& store)
{
    store.AddCard("Long", "2024/06/01", LongNote());
}

using Adding = void (*)(CardStore&);

// A routine and the files it starts from; the card file is opened first,
// out of the record, unless the routine is, or starts with, the opening.
struct Routine {
    const char* name = "";
    FileTree start;
    std::function<void(CardStore&)> run;
    bool opens = false;
    // Done after the opening, out of the record.
    std::function<void(CardStore&)> prepare;
    // The card file the user had, when the start holds a half card.
    std::optional<std::string> userFile;
    // The conflict copy beside the card file, when the routine merges it.
    std::optional<std::string> copy;
};

FileTree HomeWith(const std::optional<std::string>& cardFile)
{
    FileTree tree;
    tree.makeFolders(Home);
    if (cardFile)
        tree.putFile(CardPath, *cardFile);
    return tree;
}

// What a long add left when the process ended after the first block of
// the card reached the file: the add's own note and half a card.
FileTree HalfAdd()
{
    MemoryFileSystem fs;
    fs.reset(HomeWith(SeveralCards));
    const FileTree start = fs.tree();
    {
        CardStore store(DataFolder);
        store.OpenCardFile([](const std::string&) {});
        AddLongCard(store);
    }
    std::size_t card = 0;
    fs.tree().lookup(CardPath, card);
    std::size_t lastWrite = 0;
    for (const FileOp& op : fs.changes())
        if (op.kind == FileOp::Kind::Write && op.node == card)
            lastWrite = op.call;
    FileTree half = fs.treeAfterCalls(start, lastWrite + 1);
    half.node(card).bytes.resize(SeveralCards.size() + PowerCut::BlockSize);
    return half;
}

// What an add left when its process ended once the card was on disk, just
// before its note went: the note, and the whole card it checks, which the
// file then ends with.
FileTree NoteOutlivingItsCard(Adding add, std::string& file)
{
    MemoryFileSystem fs;
    fs.reset(HomeWith(SeveralCards));
    const FileTree start = fs.tree();
    {
        CardStore store(DataFolder);
        store.OpenCardFile([](const std::string&) {});
        add(store);
    }
    file = FileIn(fs.tree(), CardPath);
    std::size_t noteGoes = 0;
    for (const FileOp& op : fs.changes())
        if (op.kind == FileOp::Kind::Unlink && op.name == ".cards.txt.add")
            noteGoes = op.call;
    return fs.treeAfterCalls(start, noteGoes);
}

Routine Plain(const char* name, FileTree start, std::function<void(CardStore&)> run)
{
    Routine routine;
    routine.name = name;
    routine.start = std::move(start);
    routine.run = std::move(run);
    return routine;
}

std::function<void(CardStore&)> Deleting(const std::string& header)
{
    return [header](CardStore& store) { store.DeleteCard(header); };
}

// Several cards, one of them changed and one added on another computer.
const std::string CopyOfSeveralCards = " \r\n"
                                       "[Anna] 2001/05/14\r\nCall about the van\r\n"
                                       "[Bob] 2001/05/15\r\nBirthday on Friday\r\n"
                                       "[Cleo] 2001/05/16\r\nWater the plants\r\n"
                                       "[Dora] 2001/05/17\r\nNew there\r\n";

Routine Merging(const char* name, const std::string& cards)
{
    FileTree start = HomeWith(cards);
    start.putFile(CopyPath, CopyOfSeveralCards);
    Routine routine = Plain(name, std::move(start), [](CardStore& store) {
        MergedCopy merged;
        store.MergeConflictCopy(CopyPath, KeptFolder, merged);
    });
    routine.copy = CopyOfSeveralCards;
    return routine;
}

std::vector<Routine> MakeRoutines()
{
    const std::string hiddenTail(100, 'h');
    std::vector<Routine> routines = {
        Plain("add to an empty file", HomeWith(std::string()), AddShortCard),
        Plain("add to a file of several cards", HomeWith(SeveralCards), AddShortCard),
        Plain("add a note over 4 KB", HomeWith(SeveralCards), AddLongCard),
        Plain("add after a last line without its end", HomeWith(SeveralCards + "no line end"),
              AddShortCard),
        Plain("add after a Ctrl-Z", HomeWith(SeveralCards + "\x1a" + hiddenTail + "\r\n"),
              AddShortCard),
        Plain("add into folders not yet made", HomeWith(std::nullopt), AddShortCard),
        Plain("delete the first card", HomeWith(SeveralCards), Deleting("[Anna] 2001/05/14")),
        Plain("delete a middle card", HomeWith(SeveralCards), Deleting("[Bob] 2001/05/15")),
        Plain("delete the last card", HomeWith(SeveralCards), Deleting("[Cleo] 2001/05/16")),
        Plain("delete a header held twice", HomeWith(HeaderHeldTwice), Deleting("[Dup] 2")),
        Plain("restore a deleted card", HomeWith(SeveralCards),
              [](CardStore& store) {
                  RemovedCards removed;
                  removed.cards.push_back({1, {"[Bob] 2001/05/15", "Birthday on Friday"}});
                  store.TakeBackDelete(removed);
              }),
        Plain("repair a half add, cut again", HalfAdd(), [](CardStore&) {}),
        Plain("add, then delete another card", HomeWith(SeveralCards),
              [](CardStore& store) {
                  AddLongCard(store);
                  store.DeleteCard("[Bob] 2001/05/15");
              }),
    };
    routines.push_back(Merging("merge a conflict copy", SeveralCards));
    routines.push_back(
        Merging("merge a conflict copy into a file ending mid-line", SeveralCards + "no line end"));
    routines[5].opens = true;
    routines[10].prepare = Deleting("[Bob] 2001/05/15");
    routines[11].opens = true;
    routines[11].userFile = SeveralCards;
    return routines;
}

const std::vector<Routine>& Routines()
{
    static const std::vector<Routine> routines = MakeRoutines();
    return routines;
}

RecordedRun Recorded(MemoryFileSystem& fs, const Routine& routine)
{
    fs.reset(routine.start);
    RecordedRun record;
    CardStore store(DataFolder);
    if (!routine.opens) {
        store.OpenCardFile([](const std::string&) {});
        if (routine.prepare)
            routine.prepare(store);
    }
    record.start = fs.tree();
    record.before = routine.userFile ? *routine.userFile : FileIn(record.start, CardPath);
    fs.clearRecord();
    if (routine.opens)
        store.OpenCardFile([](const std::string&) {});
    routine.run(store);
    record.calls = fs.calls().size();
    record.changes = fs.changes();
    record.after = FileIn(fs.tree(), CardPath);
    return record;
}

bool LeftBeside(const FileTree& tree)
{
    for (const std::string& name : tree.names(ProgramFolder))
        if (name.rfind(".cards.txt.", 0) == 0)
            return true;
    return false;
}

// Where a merge's conflict copy is in a state, and whether the card file is
// as the merge needs it there: the old file with the copy still beside it,
// or the merged file; nothing when the routine merges none.
std::string CopyBroken(const FileTree& state, const Routine& routine, const RecordedRun& record,
                       bool returned)
{
    if (!routine.copy)
        return {};
    std::string bytes;
    const bool beside = state.fileBytes(CopyPath, bytes) && bytes == *routine.copy;
    const bool kept = state.fileBytes(KeptPath, bytes) && bytes == *routine.copy;
    const std::string card = FileIn(state, CardPath);
    if (!beside && !kept)
        return "the conflict copy is lost";
    if (card != record.after && !(card == record.before && beside))
        return "the card file is neither the old one beside the copy nor the merged one";
    if (returned && !kept)
        return "the copy is not set aside once the merge returned";
    return {};
}

// Opens a state with the real store, then adds and deletes a card there;
// the first promise broken, in words, or nothing.
std::string Broken(MemoryFileSystem& fs, const FileTree& state, const CardOutcome& outcome,
                   bool returned)
{
    fs.reset(state);
    CardStore store(DataFolder);
    try {
        store.OpenCardFile([](const std::string&) {});
    } catch (const InOutError& error) {
        return "the opening fails with code " + std::to_string(error.code());
    }
    const std::string opened = FileIn(fs.tree(), CardPath);
    if (std::string broken = outcome.brokenBy(opened, returned); !broken.empty())
        return broken;
    try {
        store.AddCard("Later", "2099/12/31", {"later"});
        store.DeleteCard("[Later] 2099/12/31");
    } catch (const InOutError& error) {
        return "a later add or delete fails with code " + std::to_string(error.code());
    }
    if (LeftBeside(fs.tree()))
        return "a file is left beside the card file";
    if (CardOutcome::CardsIn(FileIn(fs.tree(), CardPath)) != CardOutcome::CardsIn(opened))
        return "a later add and delete change the other cards";
    return {};
}

// A change of the reminder file, and what the file held before it.
struct ReminderRoutine {
    const char* name = "";
    std::optional<std::string> start;
    std::function<void(ReminderFile&)> run;
};

const std::vector<ReminderRoutine>& ReminderRoutines()
{
    // 2026-12-16T08:00:00Z
    constexpr DueTime T0{std::chrono::seconds(1797408000)};
    static const std::string two = "2026-12-16T08:00:00Z\t[Anna] 2001/05/14\r\n"
                                   "damaged\r\n"
                                   "2026-12-17T08:00:00Z\t[Bob] 2001/05/15\r\n";
    static const std::vector<ReminderRoutine> routines = {
        {"set the first reminder", std::nullopt,
         [=](ReminderFile& file) { file.set("[Anna] 2001/05/14", Once(T0)); }},
        {"set one more", two, [=](ReminderFile& file) { file.set("[Cleo] 2001/05/16", Once(T0)); }},
        {"snooze one", two,
         [=](ReminderFile& file) {
             file.set("[Anna] 2001/05/14", Once(T0 + std::chrono::minutes(10)));
         }},
        {"remove one", two, [](ReminderFile& file) { file.remove("[Bob] 2001/05/15"); }},
        {"make one repeat", two,
         [=](ReminderFile& file) {
             file.set("[Bob] 2001/05/15",
                      Schedule{T0, Repeat::Yearly, LocalTime{2026, 12, 16, 9, 0, 0}});
         }},
    };
    return routines;
}

// Reads the reminders a state holds with the real file, then sets one
// there; the first promise broken, in words, or nothing.
std::string RemindersBroken(MemoryFileSystem& fs, const FileTree& state, const std::string& before,
                            const std::string& after, bool returned)
{
    fs.reset(state);
    const std::string left = FileIn(fs.tree(), ReminderPath);
    if (returned && left != after)
        return "the change that returned is not on disk";
    if (left != before && left != after)
        return "the reminder file is neither as it was nor as it became";
    try {
        ReminderFile file(CardPath);
        file.read();
        file.set("[Later] 2099/12/31", Once(DueTime(std::chrono::hours(1))));
    } catch (const InOutError& error) {
        return "a later change fails with code " + std::to_string(error.code());
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Adding)

class TestPowerCut final : public QObject
{
    Q_OBJECT

private slots:
    void everyStateAPowerCutLeavesOpensWithEveryCard_data()
    {
        AddRoutineRows(Routines().size(), [](std::size_t r) { return Routines()[r].name; });
    }

    void everyStateAPowerCutLeavesOpensWithEveryCard()
    {
        QFETCH(int, routine);
        QFETCH(PowerCutModel, model);
        MemoryFileSystem fs;
        const Routine& subject = Routines()[static_cast<std::size_t>(routine)];
        const RecordedRun record = Recorded(fs, subject);
        const CardOutcome outcome(record.before, record.after);
        QVERIFY(outcome.brokenBy(record.after, true).empty());

        QVERIFY(NoStateBreaks(record.start, record.changes, record.calls, model, {ProgramFolder},
                              [&](const FileTree& state, bool returned) {
                                  const std::string why =
                                      CopyBroken(state, subject, record, returned);
                                  return why.empty() ? Broken(fs, state, outcome, returned) : why;
                              }));
    }

    void everyStateAPowerCutLeavesHoldsTheRemindersBeforeOrAfter_data()
    {
        QTest::addColumn<int>("routine");
        QTest::addColumn<PowerCutModel>("model");
        const auto& routines = ReminderRoutines();
        for (int r = 0; r < static_cast<int>(routines.size()); ++r)
            for (const PowerCutModel model : {PowerCutModel::Ordered, PowerCutModel::Weak})
                QTest::addRow("%s, %s", routines[r].name, ModelName(model)) << r << model;
    }

    // The reminder file is replaced whole: a cut leaves it as it was or as
    // it became, and once the change returned, as it became.
    void everyStateAPowerCutLeavesHoldsTheRemindersBeforeOrAfter()
    {
        QFETCH(int, routine);
        QFETCH(PowerCutModel, model);
        const ReminderRoutine& changing = ReminderRoutines()[static_cast<std::size_t>(routine)];
        MemoryFileSystem fs;
        FileTree start = HomeWith(SeveralCards);
        if (changing.start)
            start.putFile(ReminderPath, *changing.start);
        fs.reset(start);
        {
            ReminderFile file(CardPath);
            file.read();
            fs.clearRecord();
            changing.run(file);
        }
        const std::string before = changing.start.value_or(std::string());
        const std::string after = FileIn(fs.tree(), ReminderPath);
        QVERIFY(after != before);
        QVERIFY(NoStateBreaks(start, fs.changes(), fs.calls().size(), model, {ProgramFolder},
                              [&](const FileTree& state, bool returned) {
                                  return RemindersBroken(fs, state, before, after, returned);
                              }));
    }

    // The next start checks the card by the note its add wrote, and keeps it
    // when it is whole.
    void aWholeCardIsKeptThoughItsNoteOutlivedIt_data()
    {
        QTest::addColumn<Adding>("add");
        QTest::newRow("a short card") << Adding(AddShortCard);
        QTest::newRow("a card over 4 KB") << Adding(AddLongCard);
    }

    void aWholeCardIsKeptThoughItsNoteOutlivedIt()
    {
        QFETCH(Adding, add);
        std::string withCard;
        const FileTree left = NoteOutlivingItsCard(add, withCard);
        QVERIFY(LeftBeside(left));
        MemoryFileSystem fs;
        fs.reset(left);
        CardStore store(DataFolder);
        store.OpenCardFile([](const std::string&) {});
        QCOMPARE(QByteArray::fromStdString(FileIn(fs.tree(), CardPath)),
                 QByteArray::fromStdString(withCard));
        QVERIFY(!LeftBeside(fs.tree()));
    }
};

QTEST_GUILESS_MAIN(TestPowerCut)
#include "tst_powercut.moc"
