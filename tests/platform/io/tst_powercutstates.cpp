/*
 * Makes short runs of file calls and compares the folder contents that PowerCut says a cut could
 * leave with a written list. Each run resets a MemoryFileSystem to a start tree, makes its calls
 * there, and gives PowerCut that same start tree, the recorded changes and a model. Summary turns
 * each resulting tree into one string, so that the states can be compared as a set.
 */
#include "platform/io/PosixCalls.h"
#include "tests/platform/io/MemoryFileSystem.h"
#include "tests/platform/io/PowerCut.h"

#include <QSet>
#include <QTest>

#include <fcntl.h>

#include <string>

// The states a power cut may leave after a few calls on a folder holding one
// file that is wholly on disk, under each model: what the power-cut test of
// the card store relies on.
namespace
{

const std::string Folder = "/f";
const std::string Old = Folder + "/old";

using Calls = void (*)();

// Opening keeps what the file holds and makes it if it is missing, so this serves the old file and
// new ones alike. Without the seek the write would start at offset 0 and replace the old bytes.
// With empty bytes, what is left is the making of the name.
void Append(const std::string& path, const std::string& bytes, bool synced)
{
    const int fd = posix::Open(path, O_RDWR | O_CREAT, 0600);
    posix::SeekToEnd(fd);
    posix::WriteAll(fd, bytes.data(), bytes.size());
    if (synced)
        posix::Sync(fd);
    posix::Close(fd);
}

// Syncing the folder itself is what secures the names in it under the weak model; syncing a file
// secures its bytes.
void SyncFolder()
{
    const int fd = posix::Open(Folder, O_RDONLY | O_DIRECTORY);
    posix::Sync(fd);
    posix::Close(fd);
}

// The folder's files, "name=bytes" apart by ";", NUL bytes shown as "0".
QString Summary(const FileTree& tree)
{
    QStringList files;
    // The expected strings need the names in sorted order: a file "a" made after "old" still comes
    // before it.
    for (const std::string& name : tree.names(Folder)) {
        std::string bytes;
        tree.fileBytes(Folder + "/" + name, bytes);
        // Zeros left by a cut would be unreadable in a failure message. File bytes in these tests
        // must not hold the digit 0, which would look the same.
        for (char& c : bytes)
            c = c == '\0' ? '0' : c;
        files << QString::fromStdString(name + "=" + bytes);
    }
    return files.join(';');
}

} // namespace

Q_DECLARE_METATYPE(Calls)
Q_DECLARE_METATYPE(PowerCutModel)

class TestPowerCutStates final : public QObject
{
    Q_OBJECT

private slots:
    void aCutAfterTheLastCallLeaves_data()
    {
        QTest::addColumn<Calls>("calls");
        QTest::addColumn<PowerCutModel>("model");
        QTest::addColumn<QStringList>("states");
        const PowerCutModel ordered = PowerCutModel::Ordered;
        const PowerCutModel weak = PowerCutModel::Weak;

        // A lambda converts to a plain function pointer only when it captures nothing, so the
        // calls use the paths at namespace scope.
        const Calls syncedAppend = [] { Append(Old, "new", true); };
        QTest::newRow("a synced append, weak") << syncedAppend << weak << QStringList{"old=oldnew"};
        QTest::newRow("a synced append, ordered")
            << syncedAppend << ordered << QStringList{"old=oldnew"};

        const Calls append = [] { Append(Old, "abcdef", false); };
        // The file may keep its old length, end within the new bytes, or have its new length with
        // zeros where the bytes never arrived. The tears are a selection: one after 2 bytes is not
        // among them.
        QTest::newRow("an append, weak: torn or zeros")
            << append << weak
            << QStringList{"old=old",      "old=olda",      "old=oldabc",   "old=oldabcd",
                           "old=oldabcde", "old=old000000", "old=oldabcdef"};
        // The six bytes fill offsets 3 to 8, where no block ends, so they are kept whole or not at
        // all.
        QTest::newRow("an append, ordered: a prefix cut at a block")
            << append << ordered << QStringList{"old=old", "old=oldabcdef"};
        // The old 3 bytes and 4093 new ones fill the first 4096, the one place where this write
        // may be cut.
        QTest::newRow("a long append, ordered: cut at the first block's end")
            << Calls([] { Append(Old, std::string(5000, 'x'), false); }) << ordered
            << QStringList{"old=old", QString("old=old") + QString(4093, 'x'),
                           QString("old=old") + QString(5000, 'x')};

        const Calls newFileSynced = [] { Append(Folder + "/new", "n", true); };
        // The sync holds the bytes but not the name, so the file is missing or complete, never
        // present with part of its bytes.
        QTest::newRow("a new file synced, weak: its name may go")
            << newFileSynced << weak << QStringList{"old=old", "new=n;old=old"};
        QTest::newRow("a new file synced, ordered: the sync commits its name")
            << newFileSynced << ordered << QStringList{"new=n;old=old"};
        QTest::newRow("a new file synced, then its folder") << Calls([] {
            Append(Folder + "/new", "n", true);
            SyncFolder();
        }) << weak << QStringList{"new=n;old=old"};

        const Calls twoNames = [] {
            Append(Folder + "/a", "", false);
            Append(Folder + "/b", "", false);
        };
        // Each of the two names is kept or lost by itself, which makes four states. In the ordered
        // model "b" cannot be there without "a", which leaves three.
        QTest::newRow("two new names, weak: either may go alone")
            << twoNames << weak
            << QStringList{"old=old", "a=;old=old", "b=;old=old", "a=;b=;old=old"};
        QTest::newRow("two new names, ordered: in order")
            << twoNames << ordered << QStringList{"old=old", "a=;old=old", "a=;b=;old=old"};

        QTest::newRow("ordered: no append outlives a name made before it") << Calls([] {
            Append(Folder + "/a", "", false);
            Append(Old, "zz", false);
        }) << ordered << QStringList{"old=old", "a=;old=old", "a=;old=oldzz"};

        // The file "old" is there in every state, with either its former bytes or the new ones, so
        // replacing a file by a rename never loses both.
        QTest::newRow("a rename of a synced file, weak") << Calls([] {
            Append(Folder + "/new", "n", true);
            posix::Rename(Folder + "/new", Old);
        }) << weak << QStringList{"old=old", "new=n;old=old", "old=n"};
    }

    void aCutAfterTheLastCallLeaves()
    {
        QFETCH(Calls, calls);
        QFETCH(PowerCutModel, model);
        QFETCH(QStringList, states);

        MemoryFileSystem memory;
        FileTree start;
        start.putFile(Old, "old");
        memory.reset(start);
        // The calls must come after the reset, so that the recorded changes start from the very
        // tree that PowerCut is given.
        calls();
        const PowerCut cut(start, memory.changes(), model);

        std::set<std::string> seen;
        // The fixed seed makes each run choose the same states, so a failure can be repeated.
        std::mt19937 random(1);
        QSet<QString> left;
        // The first argument puts the cut after the last change. The limit of 1000 is far above
        // the 7 states of the longest row, so the limit never shortens the list.
        for (const FileTree& state : cut.statesAfter(memory.changes().size(), 1000, seen, random))
            left << Summary(state);
        // Compared as sets: the order of the states does not matter, but a missing or an extra one
        // fails.
        QCOMPARE(left, QSet<QString>(states.begin(), states.end()));
    }

    // Once there are more than it may give, it gives that many, and keeping
    // nothing and keeping everything among them.
    void manyStatesAreBoundedWithTheExtremesFirst()
    {
        MemoryFileSystem memory;
        FileTree start;
        start.makeFolders(Folder);
        memory.reset(start);
        // Twelve new names that may each be lost alone give 2 to the power of 12, or 4096, states
        // before torn bytes are counted, far more than the 50 asked for.
        for (int file = 0; file < 12; ++file)
            Append(Folder + "/" + std::to_string(file), "bytes", false);
        const PowerCut cut(start, memory.changes(), PowerCutModel::Weak);

        std::set<std::string> seen;
        std::mt19937 random(1);
        QSet<QString> left;
        for (const FileTree& state : cut.statesAfter(memory.changes().size(), 50, seen, random))
            left << Summary(state);
        // The set holds summaries, so 50 here means 50 different folder contents and not merely 50
        // trees.
        QCOMPARE(left.size(), 50);
        // The start folder has no files, so the state that keeps nothing has an empty summary.
        QVERIFY(left.contains(QString()));
        QVERIFY(left.contains(Summary(memory.tree())));
    }
};

QTEST_GUILESS_MAIN(TestPowerCutStates)
#include "tst_powercutstates.moc"
