// Power cuts part way through every routine that writes the card file or
// its merge base, judged by what comes after: for each state a cut may
// leave, the program starts there (merging a conflict copy still beside the
// file, as it does) and the other computer's next conflict copy is merged,
// once one that deleted a card both had and once one that added a card. The
// cards that merge leaves must be those the start left, with the other
// computer's change: none lost, none the other computer or this one deleted
// brought back, none doubled.

#include "platform/io/InOutError.h"
#include "store/CardStore.h"
#include "tests/platform/io/FileTree.h"
#include "tests/platform/io/MemoryFileSystem.h"
#include "tests/platform/io/PowerCut.h"
#include "tests/store/CardOutcome.h"
#include "tests/store/PowerCutFolders.h"
#include "tests/store/PowerCutJudge.h"

#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace
{

using namespace cutfolders;

const std::string CopyPath = ProgramFolder + "/cards.sync-conflict-20240601-120000-ABCDEFG.txt";
const std::string NextCopyPath = ProgramFolder + "/cards.sync-conflict-20240602-120000-HIJKLMN.txt";

const std::string Anna = "[Anna] 2001/05/14\r\nCall about the car\r\nBring the papers\r\n";
const std::string Bob = "[Bob] 2001/05/15\r\nBirthday on Friday\r\n";
// The card the other computer's next copy deletes: both had it, and no
// routine here touches it.
const std::string Cleo = "[Cleo] 2001/05/16\r\nWater the plants\r\n";
// The card the other computer's next copy adds.
const std::string Zed = "[Zed] 2001/05/20\r\nFrom the other computer\r\n";
const std::string Shared = " \r\n" + Anna + Bob + Cleo;

const std::string AnnaThere = "[Anna] 2001/05/14\r\nCall about the van\r\n";
const std::string Dora = "[Dora] 2001/05/17\r\nNew there\r\n";
const std::string Gus = "[Gus] 2001/05/18\r\nBrought by the sync tool\r\n";

std::string Without(std::string bytes, const std::string& card)
{
    bytes.erase(bytes.find(card), card.size());
    return bytes;
}

// A routine and the files it starts from: the card file the two computers
// shared, opened once with its base unless the routine is a first start,
// and the version the other computer holds once the routine is done.
struct Routine {
    const char* name = "";
    // The routine starts the program: a new store, merging any copy beside
    // the file, then listing the cards.
    bool starts = false;
    // Opened once before the record, so a base is kept.
    bool opened = true;
    // Put in the card file's place after that opening, as a sync tool does.
    std::optional<std::string> delivered;
    // The conflict copy beside the card file the routine merges.
    std::optional<std::string> copy;
    std::function<void(CardStore&)> run;
    // The other computer's version, which its next copies change.
    std::string there = Shared;
    // The synced folder lies on another file system than the state folder.
    bool acrossFileSystems = false;
};

void MergeCopy(CardStore& store, const std::string& path)
{
    MergedCopy merged;
    store.MergeConflictCopy(path, KeptFolder, merged);
}

// The program's start, as the card owner makes it: a copy beside the file
// first, then the list.
void Start(CardStore& store)
{
    for (const std::string& copy : store.ConflictCopies())
        MergeCopy(store, copy);
    store.OpenCardFile([](const std::string&) {});
}

std::vector<Routine> MakeRoutines()
{
    std::vector<Routine> routines;
    Routine add;
    add.name = "add";
    add.run = [](CardStore& store) { store.AddCard("Fresh", "2024/06/01", {"Call back"}); };
    routines.push_back(add);

    Routine remove;
    remove.name = "delete";
    remove.run = [](CardStore& store) { store.DeleteCard("[Bob] 2001/05/15"); };
    routines.push_back(remove);

    Routine save;
    save.name = "save";
    save.run = [](CardStore& store) { store.SaveCard(0, "[Anna] 2001/05/14", {"Call at nine"}); };
    routines.push_back(save);

    const auto merging = [](const char* name, const std::string& copy, bool opened) {
        Routine routine;
        routine.name = name;
        routine.opened = opened;
        routine.copy = copy;
        routine.there = copy;
        routine.run = [](CardStore& store) { MergeCopy(store, CopyPath); };
        return routine;
    };
    // Anna changed there, Dora added there.
    const std::string added = " \r\n" + AnnaThere + Bob + Cleo + Dora;
    routines.push_back(merging("merge that adds and changes", added, true));
    // Anna changed there, Bob deleted there.
    routines.push_back(merging("merge that deletes and changes", " \r\n" + AnnaThere + Cleo, true));
    routines.push_back(merging("first merge on a computer", added, false));
    Routine across = merging("merge set aside across file systems", added, true);
    across.acrossFileSystems = true;
    routines.push_back(across);

    Routine delivered;
    delivered.name = "start after the sync tool brought a change";
    delivered.starts = true;
    delivered.delivered = Shared + Gus;
    delivered.there = Shared + Gus;
    routines.push_back(delivered);

    Routine first;
    first.name = "first start";
    first.starts = true;
    first.opened = false;
    routines.push_back(first);
    return routines;
}

const std::vector<Routine>& Routines()
{
    static const std::vector<Routine> routines = MakeRoutines();
    return routines;
}

RecordedRun Recorded(MemoryFileSystem& fs, const Routine& routine)
{
    FileTree tree;
    tree.makeFolders(Home);
    tree.putFile(CardPath, Shared);
    fs.reset(tree);
    if (routine.acrossFileSystems)
        fs.mountAt(ProgramFolder);
    auto store = std::make_unique<CardStore>(DataFolder, BasePath);
    if (routine.opened)
        store->OpenCardFile([](const std::string&) {});
    if (routine.delivered)
        fs.tree().putFile(CardPath, *routine.delivered);
    if (routine.copy)
        fs.tree().putFile(CopyPath, *routine.copy);
    RecordedRun record;
    record.start = fs.tree();
    record.before = FileIn(record.start, CardPath);
    fs.clearRecord();
    if (routine.starts) {
        store = std::make_unique<CardStore>(DataFolder, BasePath);
        Start(*store);
    } else {
        routine.run(*store);
    }
    record.calls = fs.calls().size();
    record.changes = fs.changes();
    record.after = FileIn(fs.tree(), CardPath);
    return record;
}

using Cards = std::multiset<std::string>;

std::string HeaderOf(const std::string& card)
{
    return card.substr(0, card.find('\n'));
}

// The program started on state, as after the cut: the card file then, or
// none and why when the start fails.
std::optional<std::string> StartedOn(MemoryFileSystem& fs, const FileTree& state, CardStore& store,
                                     std::string& why)
{
    fs.reset(state);
    try {
        Start(store);
    } catch (const InOutError& error) {
        why = "the start fails with code " + std::to_string(error.code());
        return std::nullopt;
    }
    return FileIn(fs.tree(), CardPath);
}

// Starts on the state, then merges the other computer's next copy: the
// promises the outcome broke, in words, or nothing.
std::string Broken(MemoryFileSystem& fs, const FileTree& state, const Routine& routine,
                   const RecordedRun& record, bool returned)
{
    std::string why;
    std::optional<std::string> opened;
    {
        CardStore store(DataFolder, BasePath);
        opened = StartedOn(fs, state, store, why);
    }
    if (!opened)
        return why;
    const Cards cards = CardOutcome::CardsIn(*opened);
    const Cards before = CardOutcome::CardsIn(record.before);
    const Cards after = CardOutcome::CardsIn(record.after);
    // A merge cut short is done again at the start, to the same cards.
    if (routine.copy ? cards != after : (cards != after && (returned || cards != before)))
        why = "the start leaves other cards than the routine";
    if (routine.copy && !SetAside(fs.tree(), CopyPath, *routine.copy, KeptFolder))
        why += (why.empty() ? "" : "; ") + std::string("the copy is not set aside once");

    struct NextCopy {
        const char* name;
        std::string bytes;
        Cards expected;
    };
    Cards withoutCleo = cards;
    withoutCleo.erase(*CardOutcome::CardsIn(Cleo).begin());
    Cards withZed = cards;
    withZed.insert(*CardOutcome::CardsIn(Zed).begin());
    const NextCopy nextCopies[] = {
        {"a copy that deleted a card", Without(routine.there, Cleo), withoutCleo},
        {"a copy that added a card", routine.there + Zed, withZed},
    };
    for (const NextCopy& next : nextCopies) {
        CardStore store(DataFolder, BasePath);
        std::string ignored;
        StartedOn(fs, state, store, ignored);
        fs.tree().putFile(NextCopyPath, next.bytes);
        try {
            MergeCopy(store, NextCopyPath);
        } catch (const InOutError& error) {
            return "merging " + std::string(next.name) + " fails with code " +
                   std::to_string(error.code());
        }
        const std::string kinds = Differences(CardOutcome::CardsIn(FileIn(fs.tree(), CardPath)),
                                              next.expected, HeaderOf, "card");
        if (!kinds.empty())
            why += (why.empty() ? "" : "; ") + std::string("after ") + next.name + ": " + kinds;
    }
    return why;
}

} // namespace

class TestMergeBaseCut final : public QObject
{
    Q_OBJECT

private slots:
    void theNextMergeAfterAnyCutKeepsEveryCard_data()
    {
        AddRoutineRows(Routines().size(), [](std::size_t r) { return Routines()[r].name; });
    }

    void theNextMergeAfterAnyCutKeepsEveryCard()
    {
        QFETCH(int, routine);
        QFETCH(PowerCutModel, model);
        MemoryFileSystem fs;
        const Routine& subject = Routines()[static_cast<std::size_t>(routine)];
        const RecordedRun record = Recorded(fs, subject);
        // Without a cut, every promise holds.
        const FileTree end = fs.tree();
        QCOMPARE(QByteArray::fromStdString(Broken(fs, end, subject, record, true)), QByteArray());
        QVERIFY(NoStateBreaks(record.start, record.changes, record.calls, model,
                              {ProgramFolder, StateFolder},
                              [&](const FileTree& state, bool returned) {
                                  return Broken(fs, state, subject, record, returned);
                              }));
    }
};

QTEST_GUILESS_MAIN(TestMergeBaseCut)
#include "tst_mergebasecut.moc"
