/*
 * Runs the same file scenarios against a temporary folder and against MemoryFileSystem, and
 * compares the two transcripts as text. A scenario is a plain function that makes its calls on
 * paths below the transcript's root and notes what it saw. No expected answers are written down,
 * as those of the real system are the expectation. The run on disk comes before the
 * MemoryFileSystem is made, because from then on the same calls work on the tree in memory.
 */
#include "platform/io/FileLock.h"
#include "platform/io/Folders.h"
#include "platform/io/PosixCalls.h"
#include "platform/io/TextFile.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/MemoryFileSystem.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>

#include <algorithm>
#include <string>
#include <vector>

// The file system in memory stands in for the disk in the power-cut and fuzz
// tests, so it must answer as the system does: each scenario runs once on a
// real folder and once in memory, and says the same both times.
namespace
{

// What a scenario saw: results, codes and bytes, in order, with the folder
// it ran in left out.
class Transcript final
{
public:
    explicit Transcript(std::string root) : root_(std::move(root)) {}

    // An empty name gives the root with a slash after it, which is how the scenarios name their
    // own folder.
    std::string path(const std::string& name) const { return root_ + "/" + name; }
    void note(const std::string& what) { text_ += what + "\n"; }
    // The action runs while the note is being put together, so whatever it notes itself stands
    // before its code line. A failure becomes a number in the text and does not end the scenario.
    void code(const char* what, const std::function<void()>& action)
    {
        note(std::string(what) + ": " + std::to_string(CodeOf(action)));
    }
    void bytes(const std::string& name)
    {
        std::string read;
        code(("bytes of " + name).c_str(), [&] {
            const int fd = posix::Open(path(name), O_RDONLY);
            // Smaller than the largest file here: 200000 bytes take at least 29 reads, so
            // continuing from one read to the next is compared too. What was read before a failure
            // is still noted.
            char buffer[7000];
            for (std::size_t got; (got = posix::Read(fd, buffer, sizeof buffer)) > 0;)
                read.append(buffer, got);
            posix::Close(fd);
        });
        note(read);
    }
    void size(const std::string& name)
    {
        // A missing file is an answer here, not a failure: Stat returns false and the size is left
        // alone.
        struct stat status = {};
        const bool there = posix::Stat(path(name), status);
        note(name + (there ? " holds " + std::to_string(status.st_size) : " is not there"));
    }
    const std::string& text() const { return text_; }

private:
    std::string root_;
    std::string text_;
};

using Scenario = void (*)(Transcript& t);

void WriteFile(Transcript& t, const std::string& name, const std::string& bytes)
{
    t.code(("writing " + name).c_str(), [&] {
        const int fd = posix::Open(t.path(name), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix::WriteAll(fd, bytes.data(), bytes.size());
        posix::Sync(fd);
        posix::Close(fd);
    });
}

// Each line goes out with CR LF, so "one" and "two" make a file of 10 bytes.
void LinesWrittenAndReadBack(Transcript& t)
{
    t.code("making folders", [&] { MakeFolderPath(t.path("a/b")); });
    t.code("writing lines", [&] {
        TextFile file;
        file.createNew(t.path("a/b/f"));
        file.writeLine("one");
        file.writeLine("two");
        file.sync();
        file.close();
    });
    t.code("reading lines", [&] {
        TextFile file;
        file.openForReading(t.path("a/b/f"));
        while (!file.atEnd())
            t.note(std::string(file.readLine()));
        file.close();
    });
    t.size("a/b/f");
    t.code("syncing a folder", [&] { SyncFolder(t.path("a")); });
}

void WhatIsThereOrMissing(Transcript& t)
{
    // The file f stands in the way of the steps below, while g and h are never made, so each step
    // meets a name that is taken, missing or of the wrong kind.
    WriteFile(t, "f", "x");
    t.code("making what exists", [&] { TextFile().createNew(t.path("f")); });
    t.code("reading what is missing", [&] { TextFile().openForReading(t.path("g")); });
    // The name is taken by the file f, not by a folder.
    t.code("making a folder that exists", [&] { posix::MakeFolder(t.path("f")); });
    t.code("linking onto a file", [&] { posix::Link(t.path("f"), t.path("f")); });
    t.code("removing what is missing", [&] { posix::RemoveIfPresent(t.path("g")); });
    t.code("renaming what is missing", [&] { posix::Rename(t.path("g"), t.path("h")); });
    t.code("opening below a file", [&] { posix::Open(t.path("f/x"), O_RDONLY); });
    t.code("writing a folder", [&] { posix::Open(t.path(""), O_WRONLY); });
    t.code("a file as a folder", [&] { posix::Open(t.path("f"), O_RDONLY | O_DIRECTORY); });
    t.code("removing a folder", [&] { posix::RemoveIfPresent(t.path("")); });
}

void AppendedAfterACutCtrlZ(Transcript& t)
{
    WriteFile(t, "f",
              "a\r\nb\x1a"
              "hidden");
    // The cut drops the Ctrl-Z and "hidden" and leaves "a\r\nb", 4 bytes without a line end. The
    // appended line therefore joins the last one, and the file ends as "a\r\nbc\r\n".
    t.code("appending", [&] {
        TextFile file;
        file.openForAppending(t.path("f"));
        t.note(file.cutAtOpen() ? "cut" : "not cut");
        t.note(std::to_string(file.lengthAtOpen()));
        file.writeLine("c");
        file.close();
    });
    t.bytes("f");
}

void RenamedLinkedAndRemoved(Transcript& t)
{
    WriteFile(t, "f1", "x");
    WriteFile(t, "f2", "y");
    t.code("renaming over a file", [&] { posix::Rename(t.path("f1"), t.path("f2")); });
    t.size("f1");
    t.bytes("f2");
    t.code("linking", [&] { posix::Link(t.path("f2"), t.path("f3")); });
    t.code("removing", [&] { posix::RemoveIfPresent(t.path("f2")); });
    // The bytes written as f1 came to f2 by the rename and stay reachable through f3 after f2 is
    // gone, so this reads "x".
    t.bytes("f3");
    t.code("resolving", [&] {
        // Noting no more than the last three characters, the length of "/f3", keeps the root out
        // of the transcript. It differs between the two runs and would make them unequal.
        const std::string resolved = posix::Resolve(t.path("a/../f3"));
        t.note(resolved.substr(resolved.size() - 3));
    });
    t.code("resolving what is missing", [&] { posix::Resolve(t.path("f2")); });
}

void ReadInBlocksAndCut(Transcript& t)
{
    std::string bytes;
    // Counting numbers make the text differ from place to place, so bytes from a wrong offset
    // show. The loop stops at exactly 200000 bytes, after "35184,".
    for (int i = 0; bytes.size() < 200000; ++i)
        bytes += std::to_string(i) + ",";
    WriteFile(t, "f", bytes);
    t.bytes("f");
    t.code("reading at offsets", [&] {
        const int fd = posix::Open(t.path("f"), O_RDWR);
        char buffer[100];
        // The offsets take the start, a stretch across 65536, the last 10 bytes, where the read
        // comes back short, and a place past the end, where it gives nothing.
        for (const off_t at : {off_t(0), off_t(65530), off_t(199990), off_t(300000)})
            t.note(std::string(buffer, posix::ReadAt(fd, buffer, sizeof buffer, at)));
        t.note(std::to_string(posix::SeekToEnd(fd)));
        // The two bytes written at offset 10 replace others, so the size stays at 70000. The cut
        // to 12 bytes further down then leaves "0,1,2,3,4,zz".
        posix::Truncate(fd, 70000);
        posix::SeekTo(fd, 10);
        posix::WriteAll(fd, "zz", 2);
        posix::Close(fd);
    });
    t.size("f");
    t.code("cutting by name", [&] { posix::TruncatePath(t.path("f"), 12); });
    t.bytes("f");
}

void LockedOnce(Transcript& t)
{
    // Both locks live until the function returns, so the later calls meet whatever the first one
    // still holds, once through another object and once through the same one.
    FileLock first;
    FileLock second;
    t.code("first lock", [&] { first.acquire(t.path("lock")); });
    t.code("second lock", [&] { second.acquire(t.path("lock")); });
    t.code("first lock again", [&] { first.acquire(t.path("lock")); });
    t.size("lock");
}

} // namespace

// Qt Test can carry a function pointer in a data column only when its type is declared to the
// meta-type system, which must happen outside any namespace.
Q_DECLARE_METATYPE(Scenario)

void FoldersListed(Transcript& t)
{
    WriteFile(t, "b", "x");
    t.code("making a folder", [&] { posix::MakeFolder(t.path("a")); });
    WriteFile(t, "a/c", "y");
    t.code("listing", [&] {
        std::vector<std::string> names = posix::FolderNames(t.path(""));
        // A real folder lists its names in no fixed order, so they are sorted before they are
        // noted.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            t.note(name);
    });
    t.code("listing what is missing", [&] { posix::FolderNames(t.path("d")); });
    t.code("listing a file", [&] { posix::FolderNames(t.path("b")); });
}

class TestMemoryFileSystem final : public QObject
{
    Q_OBJECT

private slots:
    void answersAsTheSystemDoes_data()
    {
        QTest::addColumn<Scenario>("scenario");
        // The cast turns the function into the pointer type the column was declared with; Qt Test
        // refuses a row whose types differ from its columns.
        QTest::newRow("lines written and read back") << Scenario(LinesWrittenAndReadBack);
        QTest::newRow("what is there or missing") << Scenario(WhatIsThereOrMissing);
        QTest::newRow("appended after a cut Ctrl-Z") << Scenario(AppendedAfterACutCtrlZ);
        QTest::newRow("renamed, linked and removed") << Scenario(RenamedLinkedAndRemoved);
        QTest::newRow("read in blocks and cut") << Scenario(ReadInBlocksAndCut);
        QTest::newRow("locked once") << Scenario(LockedOnce);
        QTest::newRow("folders listed") << Scenario(FoldersListed);
    }

    void answersAsTheSystemDoes()
    {
        QFETCH(Scenario, scenario);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Transcript onDisk(dir.path().toStdString());
        scenario(onDisk);

        MemoryFileSystem memory;
        FileTree tree;
        // The scenario's own folder must be there before it starts, as QTemporaryDir has already
        // made it for the run on disk.
        tree.makeFolders("/home/user/scratch");
        memory.reset(tree);
        Transcript inMemory("/home/user/scratch");
        scenario(inMemory);

        QCOMPARE(QString::fromStdString(inMemory.text()), QString::fromStdString(onDisk.text()));
    }
};

QTEST_GUILESS_MAIN(TestMemoryFileSystem)
#include "tst_memoryfilesystem.moc"
