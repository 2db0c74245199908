// Power cuts part way through every routine that writes reminders.txt or
// its merge base (reminders.base and reminders.base.own), judged by what
// comes after: for each state a cut may leave, the program starts there
// (merging a conflict copy still beside the file, then reading the
// reminders, as it does), and the other computer's next conflict copy of
// reminders.txt is merged, once one that removed a reminder both had and
// once one that set a new one. The reminders that merge leaves must be
// those the start left, with the other computer's change: none lost, none
// the other computer removed brought back, none doubled.

#include "platform/io/InOutError.h"
#include "store/CardStore.h"
#include "store/ReminderFile.h"
#include "tests/platform/io/FileTree.h"
#include "tests/platform/io/MemoryFileSystem.h"
#include "tests/platform/io/PowerCut.h"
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

const std::string CopyPath = ProgramFolder + "/reminders.sync-conflict-20240601-120000-ABCDEFG.txt";
const std::string NextCopyPath =
    ProgramFolder + "/reminders.sync-conflict-20240602-120000-HIJKLMN.txt";

const std::string Cards = " \r\n[Anna] 1\r\nCall\r\n[Bob] 2\r\nBirthday\r\n[Cleo] 3\r\nWater\r\n";
const std::string Anna = "2026-12-16T08:00:00Z\t[Anna] 1\r\n";
const std::string Bob = "R/2026-12-01T09:00:00/P1W\t2026-12-15T08:00:00Z\t[Bob] 2\r\n";
// The reminder the other computer's next copy removes: both had it, and no
// routine here touches it.
const std::string Cleo = "2026-12-20T10:00:00Z\t[Cleo] 3\r\n";
// The reminder the other computer's next copy sets.
const std::string Zed = "2026-12-24T18:00:00Z\t[Zed] 9\r\n";
const std::string Shared = Anna + Bob + Cleo;

// Set there: Anna's moved on, one for a card this file does not hold.
const std::string AnnaThere = "2026-12-17T08:00:00Z\t[Anna] 1\r\n";
const std::string Dora = "2026-12-18T07:30:00Z\t[Dora] 4\r\n";
const std::string Gus = "2026-12-19T12:00:00Z\t[Gus] 5\r\n";

std::string Without(std::string bytes, const std::string& line)
{
    bytes.erase(bytes.find(line), line.size());
    return bytes;
}

struct Computer {
    CardStore cards{DataFolder, BasePath};
    ReminderFile reminders{cards.fileName()};
    Computer() { reminders.keepBaseAt(cards.reminderBaseFile()); }
};

MergedCopy MergeCopy(CardStore& store, const std::string& path)
{
    MergedCopy merged;
    store.MergeConflictCopy(path, KeptFolder, merged);
    return merged;
}

// The program's start, as main makes it: the card book merges every copy
// beside the file and lists the cards, then the reminders are read.
void Start(Computer& computer)
{
    for (const std::string& copy : computer.cards.ConflictCopies())
        MergeCopy(computer.cards, copy);
    computer.cards.OpenCardFile([](const std::string&) {});
    computer.reminders.read();
}

// A routine and the files it starts from: the reminders the two computers
// shared, read once with their base unless the routine is a first merge,
// and the version the other computer holds once the routine is done.
struct Routine {
    const char* name = "";
    bool starts = false;
    bool opened = true;
    // Put in the reminder file's place after that start, as a sync tool does.
    std::optional<std::string> delivered;
    // The conflict copy beside the file that the routine (or, when it takes
    // a merge back, the set-up) merges.
    std::optional<std::string> copy;
    // The routine takes back the merge of the copy made before the record.
    bool takesBack = false;
    bool acrossFileSystems = false;
    std::function<void(Computer&)> run;
    std::string there = Shared;
};

std::vector<Routine> MakeRoutines()
{
    std::vector<Routine> routines;
    const auto merging = [](const char* name, const std::string& copy) {
        Routine routine;
        routine.name = name;
        routine.copy = copy;
        routine.there = copy;
        routine.run = [](Computer& computer) { MergeCopy(computer.cards, CopyPath); };
        return routine;
    };
    const std::string movedAndAdded = AnnaThere + Bob + Cleo + Dora;
    routines.push_back(merging("merge that moves on and sets", movedAndAdded));
    routines.push_back(merging("merge that removes", Anna + Cleo));
    Routine first = merging("first merge on a computer", movedAndAdded);
    first.opened = false;
    routines.push_back(first);
    Routine across = merging("merge set aside across file systems", movedAndAdded);
    across.acrossFileSystems = true;
    routines.push_back(across);

    Routine undo = merging("undo merge", movedAndAdded);
    undo.takesBack = true;
    routines.push_back(undo);

    Routine set;
    set.name = "set";
    set.run = [](Computer& computer) {
        computer.reminders.set("[Bob] 2", Once(DueTime(std::chrono::seconds(1797062400))));
    };
    routines.push_back(set);

    Routine removed;
    removed.name = "remove";
    removed.run = [](Computer& computer) { computer.reminders.remove("[Anna] 1"); };
    routines.push_back(removed);

    Routine delivered;
    delivered.name = "start after the sync tool brought a change";
    delivered.starts = true;
    delivered.delivered = Shared + Gus;
    delivered.there = Shared + Gus;
    routines.push_back(delivered);

    Routine firstStart;
    firstStart.name = "first start";
    firstStart.starts = true;
    firstStart.opened = false;
    routines.push_back(firstStart);
    return routines;
}

const std::vector<Routine>& Routines()
{
    static const std::vector<Routine> routines = MakeRoutines();
    return routines;
}

using Lines = std::multiset<std::string>;

Lines LinesOf(const std::string& bytes)
{
    Lines lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        lines.insert(bytes.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::string HeaderOf(const std::string& line)
{
    return line.substr(line.rfind('\t') + 1);
}

struct Record : RecordedRun {
    // What the file held once the copy was merged, for a routine that takes
    // that merge back.
    std::string merged;
};

Record Recorded(MemoryFileSystem& fs, const Routine& routine)
{
    FileTree tree;
    tree.makeFolders(Home);
    tree.putFile(CardPath, Cards);
    tree.putFile(ReminderPath, Shared);
    fs.reset(tree);
    if (routine.acrossFileSystems)
        fs.mountAt(ProgramFolder);
    auto computer = std::make_unique<Computer>();
    if (routine.opened)
        Start(*computer);
    if (routine.delivered)
        fs.tree().putFile(ReminderPath, *routine.delivered);
    if (routine.copy)
        fs.tree().putFile(CopyPath, *routine.copy);
    Record record;
    MergedCopy merged;
    if (routine.takesBack) {
        merged = MergeCopy(computer->cards, CopyPath);
        record.merged = FileIn(fs.tree(), ReminderPath);
    }
    record.start = fs.tree();
    record.before = FileIn(record.start, ReminderPath);
    fs.clearRecord();
    if (routine.starts) {
        computer = std::make_unique<Computer>();
        Start(*computer);
    } else if (routine.takesBack) {
        computer->cards.TakeBackMerge(merged);
    } else {
        routine.run(*computer);
    }
    record.calls = fs.calls().size();
    record.changes = fs.changes();
    record.after = FileIn(fs.tree(), ReminderPath);
    return record;
}

// The program started on state, as after the cut: the reminder file then,
// or none and why when the start fails.
std::optional<std::string> StartedOn(MemoryFileSystem& fs, const FileTree& state,
                                     Computer& computer, std::string& why)
{
    fs.reset(state);
    try {
        Start(computer);
    } catch (const InOutError& error) {
        why = "the start fails with code " + std::to_string(error.code());
        return std::nullopt;
    }
    return FileIn(fs.tree(), ReminderPath);
}

void Add(std::string& why, const std::string& more)
{
    why += (why.empty() ? "" : "; ") + more;
}

// Starts on the state, then merges the other computer's next copy: the
// promises the outcome broke, in words, or nothing.
std::string Broken(MemoryFileSystem& fs, const FileTree& state, const Routine& routine,
                   const Record& record, bool returned)
{
    std::string why;
    std::optional<std::string> opened;
    {
        Computer computer;
        opened = StartedOn(fs, state, computer, why);
    }
    if (!opened)
        return why;
    const Lines lines = LinesOf(*opened);
    const Lines before = LinesOf(record.before);
    const Lines after = LinesOf(record.after);
    // A merge cut short is done again at the start, to the same lines; so is
    // one taken back, since its copy is back beside the file.
    if (routine.takesBack ? lines != after && lines != LinesOf(record.merged)
        : routine.copy    ? lines != after
                          : lines != after && (returned || lines != before))
        Add(why, "the start leaves other reminders than the routine");
    if (routine.copy && !SetAside(fs.tree(), CopyPath, *routine.copy, KeptFolder))
        Add(why, "the copy is not set aside once");

    // The other computer still holds what it had: a merge taken back here
    // comes again with its next copy.
    const Lines outcome = routine.takesBack ? LinesOf(record.merged) : lines;
    Lines withoutCleo = outcome;
    withoutCleo.erase(Cleo);
    Lines withZed = outcome;
    withZed.insert(Zed);
    struct NextCopy {
        const char* name;
        std::string bytes;
        Lines expected;
    };
    const NextCopy nextCopies[] = {
        {"a copy that removed a reminder", Without(routine.there, Cleo), withoutCleo},
        {"a copy that set a reminder", routine.there + Zed, withZed},
    };
    for (const NextCopy& next : nextCopies) {
        Computer computer;
        std::string ignored;
        StartedOn(fs, state, computer, ignored);
        fs.tree().putFile(NextCopyPath, next.bytes);
        try {
            MergeCopy(computer.cards, NextCopyPath);
        } catch (const InOutError& error) {
            return "merging " + std::string(next.name) + " fails with code " +
                   std::to_string(error.code());
        }
        const std::string kinds = Differences(LinesOf(FileIn(fs.tree(), ReminderPath)),
                                              next.expected, HeaderOf, "reminder");
        if (!kinds.empty())
            Add(why, "after " + std::string(next.name) + ": " + kinds);
    }
    return why;
}

} // namespace

class TestReminderBaseCut final : public QObject
{
    Q_OBJECT

private slots:
    void theNextMergeAfterAnyCutKeepsEveryReminder_data()
    {
        AddRoutineRows(Routines().size(), [](std::size_t r) { return Routines()[r].name; });
    }

    void theNextMergeAfterAnyCutKeepsEveryReminder()
    {
        QFETCH(int, routine);
        QFETCH(PowerCutModel, model);
        MemoryFileSystem fs;
        const Routine& subject = Routines()[static_cast<std::size_t>(routine)];
        const Record record = Recorded(fs, subject);
        // Without a cut, every promise holds.
        const FileTree end = fs.tree();
        QCOMPARE(QByteArray::fromStdString(Broken(fs, end, subject, record, true)), QByteArray());
        QVERIFY(NoStateBreaks(record.start, record.changes, record.calls, model,
                              {ProgramFolder, StateFolder, KeptFolder},
                              [&](const FileTree& state, bool returned) {
                                  return Broken(fs, state, subject, record, returned);
                              }));
    }
};

QTEST_GUILESS_MAIN(TestReminderBaseCut)
#include "tst_reminderbasecut.moc"
