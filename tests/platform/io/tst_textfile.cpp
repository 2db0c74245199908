/*
 * Exercises TextFile on real files in a temporary folder, and once in a MemoryFileSystem, where
 * the single writes can be seen. Reading tests lay down exact bytes and compare the lines that
 * come back; writing tests compare the bytes the file ends with. The rules they hold are that CR
 * LF or a lone CR ends a line, that Ctrl-Z ends the text on reading and is cut away on appending,
 * and that failures carry a fixed code. The folder outlives a single row, so tests that start from
 * existing bytes write them anew each time.
 */
#include "platform/io/InOutError.h"
#include "platform/io/LineCursor.h"
#include "platform/io/TextFile.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/platform/io/FileTree.h"
#include "tests/platform/io/MemoryFileSystem.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <functional>
#include <sys/stat.h>

using FileAction = std::function<void(TextFile& file, const std::string& folder)>;
// Lets a data column hold an action, so each failure row can bring its own calls.
Q_DECLARE_METATYPE(FileAction)

namespace
{

// Signed, as byte array lengths are, and taken from TextFile, so the rows around the buffer's edge
// follow if its size changes.
constexpr int Buffer = static_cast<int>(TextFile::BufferSize);

// The size is given because a literal turned into a byte array without one would end at its first
// NUL.
QByteArray Bytes(const char* text, int size)
{
    return QByteArray(text, size);
}

QByteArray Filled(int size, char c)
{
    return QByteArray(size, c);
}

// TextFile hands out views, so a line to be kept past further reading must be copied.
QByteArray BytesOf(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads with readLine alone. The line is copied only after the end test, so a test that overwrote
// the line while looking ahead would show up as wrong bytes.
QList<QByteArray> LinesOneByOne(const std::string& path)
{
    TextFile file;
    file.openForReading(path);
    QList<QByteArray> read;
    while (!file.atEnd()) {
        const std::string_view line = file.readLine();
        // The line must survive the end test that follows it.
        const bool endNow = file.atEnd();
        read << BytesOf(line);
        if (endNow)
            break;
    }
    file.close();
    return read;
}

// Every run but the file's last must end with a line end; an empty list
// comes back when one does not.
QList<QByteArray> LinesInRuns(const std::string& path)
{
    TextFile file;
    file.openForReading(path);
    QList<QByteArray> read;
    while (!file.atEnd()) {
        const std::string_view run = file.readWholeLines();
        // The run must survive the end test that follows it.
        if (!file.atEnd() && run.back() != '\r' && run.substr(run.size() - 2) != "\r\n")
            return {};
        // A run may hold many lines. The cursor must split them by the rules of readLine, so that
        // both helpers return the same list.
        for (LineCursor cursor(run); !cursor.atEnd();)
            read << BytesOf(cursor.next());
    }
    file.close();
    return read;
}

} // namespace

class TestTextFile final : public QObject
{
    Q_OBJECT

private:
    // One folder serves all slots and rows and is removed with the test object.
    QTemporaryDir dir_;

    std::string path(const char* name) const
    {
        return dir_.filePath(QString::fromUtf8(name)).toStdString();
    }

private slots:
    void linesAreReadUntilTheEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");

        using L = QList<QByteArray>;
        // An empty file gives no line at all, not one empty line.
        QTest::newRow("empty file has no line") << QByteArray() << L{};
        QTest::newRow("CR LF ends lines") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
        QTest::newRow("last line without its end") << QByteArray("a\r\nb") << L{"a", "b"};
        QTest::newRow("CR alone ends a line") << QByteArray("a\rb\r") << L{"a", "b"};
        QTest::newRow("lone LF stays in the text") << QByteArray("a\nb\r\nc") << L{"a\nb", "c"};
        QTest::newRow("LF-only file is one line") << QByteArray("[a]\nb\n") << L{"[a]\nb\n"};
        // A CR takes at most one LF with it, so the second LF is the first byte of the next line.
        QTest::newRow("one LF goes with the CR") << QByteArray("a\r\n\nb") << L{"a", "\nb"};
        // A line end closes a line and does not open another: two ends make two lines, not three.
        QTest::newRow("extra CR LF is an empty last line") << QByteArray("a\r\n\r\n") << L{"a", ""};
        // The first CR ends "a" because no LF follows it. The second, with its LF, ends an empty
        // line.
        QTest::newRow("CR then CR LF") << QByteArray("a\r\r\n") << L{"a", ""};
        QTest::newRow("Ctrl-Z ends the file") << QByteArray("a\r\nb\x1a\r\nc\r\n") << L{"a", "b"};
        // The literal is split because a hex escape takes in every hex digit that follows it, and
        // the "a" is one.
        QTest::newRow("Ctrl-Z first hides all") << QByteArray("\x1a"
                                                              "a\r\n")
                                                << L{};
        // The NUL and the bytes above 127 must pass unchanged, and lines made of a blank or a tab
        // are not trimmed.
        QTest::newRow("bytes come back as they are")
            << Bytes("\xe9t\xe9\0x\r\n \r\n\t\r\n", 12) << L{Bytes("\xe9t\xe9\0x", 5), " ", "\t"};
        // The line spans more than three buffers, so it has to be put together from several reads.
        QTest::newRow("line longer than the buffer")
            << Filled(3 * Buffer + 7, 'x') + "\r\ny" << L{Filled(3 * Buffer + 7, 'x'), "y"};
        QTest::newRow("Ctrl-Z after a refill") << Filled(Buffer + 5, 'x') + "\x1a"
                                                                            "hidden\r\n"
                                               << L{Filled(Buffer + 5, 'x')};
        // The line end falls at every place around the buffer's edge.
        for (int length = Buffer - 4; length <= Buffer + 1; ++length) {
            // At a length of Buffer - 1 the CR is the last byte of the first buffer's worth and
            // its LF the first byte after it. The LF must still go with the CR and not turn up at
            // the start of "y".
            QTest::addRow("CR LF at offset %d", length) << Filled(length, 'x') + "\r\ny\r\n"
                                                        << L{Filled(length, 'x'), "y"};
            // The same places without an LF: the byte after the CR has to be looked at, but "z" is
            // text and must not be swallowed.
            QTest::addRow("CR at offset %d", length)
                << Filled(length, 'x') + "\rz" << L{Filled(length, 'x'), "z"};
        }
    }

    // Line by line, or in runs of whole lines split by a cursor, the file
    // gives the same lines.
    void linesAreReadUntilTheEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        WriteFileBytes(dir_.filePath(QStringLiteral("lines.txt")), bytes);

        QCOMPARE(LinesOneByOne(path("lines.txt")), lines);
        QCOMPARE(LinesInRuns(path("lines.txt")), lines);
    }

    // Where each line starts tells its end bytes apart from its text, and
    // what a Ctrl-Z hides comes back whole: together they are the file.
    void positionsAndTheHiddenTailGiveEveryByte_data() { linesAreReadUntilTheEnd_data(); }

    void positionsAndTheHiddenTailGiveEveryByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        WriteFileBytes(dir_.filePath(QStringLiteral("raw.txt")), bytes);

        TextFile file;
        file.openForReading(path("raw.txt"));
        for (const QByteArray& expected : lines) {
            // For "a\r\nb" the first line starts at 0 and the next at 3, so the bytes from 1 to 3
            // are its end, CR LF. The second starts at 3 and leaves the position at 4, with
            // nothing in between.
            const auto start = static_cast<qsizetype>(file.position());
            const std::string_view line = file.readLine();
            const auto next = static_cast<qsizetype>(file.position());
            QCOMPARE(QByteArray(line.data(), qsizetype(line.size())), expected);
            QCOMPARE(bytes.mid(start, qsizetype(line.size())), expected);
            const QByteArray end =
                bytes.mid(start + expected.size(), next - start - expected.size());
            // Only the file's last line may lack an end. The message is percent-encoded because
            // line ends would not show in it.
            QVERIFY2(end == "\r\n" || end == "\r" || (end.isEmpty() && file.atEnd()),
                     end.toPercentEncoding().constData());
        }
        QVERIFY(file.atEnd());
        // The position stops in front of the Ctrl-Z, so the tail begins with the mark itself. In
        // "a\r\nb\x1a\r\nc\r\n" that is offset 4, and the tail has the remaining 6 bytes.
        const std::string tail = file.hiddenTail();
        QCOMPARE(QByteArray(tail.data(), qsizetype(tail.size())),
                 bytes.mid(static_cast<qsizetype>(file.position())));
        QCOMPARE(tail.empty(), !bytes.contains('\x1a'));
    }

    void theEndMarkOffsetIsWhereReadingStopped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("offset");

        // An offset of -1 stands for no mark, as 0 is a real place.
        QTest::newRow("no mark") << QByteArray("a\r\nb") << qint64(-1);
        QTest::newRow("mark first") << QByteArray("\x1a") << qint64(0);
        QTest::newRow("first of two marks") << QByteArray("a\r\n\x1a\x1a") << qint64(3);
        // The offset counts from the start of the file and not of the buffer, which two refills
        // would otherwise make visible.
        QTest::newRow("mark after a refill")
            << Filled(2 * Buffer + 9, 'x') + "\x1a" << qint64(2 * Buffer + 9);
    }

    void theEndMarkOffsetIsWhereReadingStopped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, offset);
        WriteFileBytes(dir_.filePath(QStringLiteral("mark.txt")), bytes);

        TextFile file;
        file.openForReading(path("mark.txt"));
        while (!file.atEnd())
            file.readLine();
        QCOMPARE(qint64(file.endMarkOffset()), offset);
    }

    void readingPastTheEndYieldsEmptyLines()
    {
        WriteFileBytes(dir_.filePath(QStringLiteral("past.txt")), "only\r\n");
        TextFile file;
        file.openForReading(path("past.txt"));
        QCOMPARE(file.readLine(), std::string_view("only"));
        QVERIFY(file.atEnd());
        // Reading on at the end is no error: it gives empty lines, so only atEnd() tells them from
        // an empty line in the file.
        QCOMPARE(file.readLine(), std::string_view());
        QCOMPARE(file.readLine(), std::string_view());
        QVERIFY(file.atEnd());
    }

    // The column endsMidLine says whether the text left after the cut lacks a line end, in which
    // case the new line joins it. The column knownMark is the offset where a mark is expected, or
    // -1 when none is known.
    void appendingCutsAtTheEndMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("endsMidLine");
        QTest::addColumn<qint64>("knownMark");

        QTest::newRow("empty file") << QByteArray() << QByteArray("x\r\n") << false << qint64(-1);
        QTest::newRow("last line ended by CR LF")
            << QByteArray("a\r\n") << QByteArray("a\r\nx\r\n") << false << qint64(-1);
        QTest::newRow("last line ended by CR")
            << QByteArray("a\r") << QByteArray("a\rx\r\n") << false << qint64(-1);
        QTest::newRow("last line without end")
            << QByteArray("a") << QByteArray("ax\r\n") << true << qint64(-1);
        QTest::newRow("lone LF is no line end")
            << QByteArray("a\n") << QByteArray("a\nx\r\n") << true << qint64(-1);
        QTest::newRow("end mark at the end")
            << QByteArray("a\r\n\x1a") << QByteArray("a\r\nx\r\n") << false << qint64(-1);
        QTest::newRow("cut at the first of two marks")
            << QByteArray("a\r\n\x1a"
                          "b\x1a")
            << QByteArray("a\r\nx\r\n") << false << qint64(-1);
        QTest::newRow("cut leaves a line without end")
            << QByteArray("a\x1a") << QByteArray("ax\r\n") << true << qint64(-1);
        // The mark is the 128th byte from the end, the furthest at which it is found without a
        // known offset.
        QTest::newRow("mark just within 128 bytes of the end")
            << "a" + QByteArray("\x1a") + Filled(127, 'y') << QByteArray("ax\r\n") << true
            << qint64(-1);
        // The last 128 bytes begin with the mark, so the CR LF before it lies outside them. It
        // must still be seen, or the kept text would be taken to end in mid-line.
        QTest::newRow("line end just before the 128 bytes")
            << "a\r\n\x1a" + Filled(127, 'y') << QByteArray("a\r\nx\r\n") << false << qint64(-1);
        // One byte further away the mark goes unnoticed: nothing is cut, and the new line lands
        // behind the filling.
        QTest::newRow("mark just beyond 128 bytes of the end")
            << "a" + QByteArray("\x1a") + Filled(128, 'y')
            << "a" + QByteArray("\x1a") + Filled(128, 'y') + "x\r\n"
            << true << qint64(-1);
        QTest::newRow("mark near the end of a long file")
            << Filled(300, 'z') + "\r\n\x1a" + Filled(50, 'q') << Filled(300, 'z') + "\r\nx\r\n"
            << false << qint64(-1);
        // Wherever a read met the mark, it is still the file's end.
        QTest::newRow("known mark far from the end")
            << "a\r\n\x1a" + Filled(300, 'y') << QByteArray("a\r\nx\r\n") << false << qint64(3);
        QTest::newRow("known mark first in the file")
            << "\x1a" + Filled(300, 'y') << QByteArray("x\r\n") << false << qint64(0);
        QTest::newRow("known mark ends no line")
            << "ab\x1a" + Filled(300, 'y') << QByteArray("abx\r\n") << true << qint64(2);
        // The byte at offset 3 is now "z", so the known offset is ignored. Cutting there unchecked
        // would lose text.
        QTest::newRow("known mark since overwritten") << "a\r\nz" + Filled(300, 'y') + "\r\n"
                                                      << "a\r\nz" + Filled(300, 'y') + "\r\nx\r\n"
                                                      << false << qint64(3);
        // Offset 9 lies beyond the 3 bytes of the file, and this must neither fail nor make the
        // file longer.
        QTest::newRow("known mark past the end")
            << QByteArray("a\r\n") << QByteArray("a\r\nx\r\n") << false << qint64(9);
        // Offset 1 holds the CR and no mark, so the search near the end still has to run and finds
        // the mark at 3.
        QTest::newRow("known mark gone, one near the end")
            << QByteArray("a\r\n\x1a") << QByteArray("a\r\nx\r\n") << false << qint64(1);
    }

    void appendingCutsAtTheEndMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(bool, endsMidLine);
        QFETCH(qint64, knownMark);
        WriteFileBytes(dir_.filePath(QStringLiteral("append.txt")), bytes);

        TextFile file;
        file.openForAppending(path("append.txt"), off_t(knownMark));
        QCOMPARE(file.endsMidLine(), endsMidLine);
        // The line "x" adds 3 bytes with its CR LF, so the rest of the expected bytes is the
        // length after the cut. For "a\r\n\x1a" that is 3, not the 4 found on disk.
        QCOMPARE(file.lengthAtOpen(), expected.size() - 3);
        file.writeLine("x");
        file.close();
        QCOMPARE(FileBytes(dir_.filePath(QStringLiteral("append.txt"))), expected);
    }

    void writtenLinesEndWithCrLf()
    {
        TextFile file;
        file.createNew(path("new.txt"));
        for (const char* line : {" ", "[Anna] 2001/05/14", "", "a\nb"})
            file.writeLine(line);
        // A sync between lines must neither lose nor repeat any. The line after it is two buffers
        // long and cannot be held in one piece.
        file.sync();
        file.writeLine(Filled(2 * Buffer, 'w').toStdString());
        file.close();
        QCOMPARE(FileBytes(dir_.filePath(QStringLiteral("new.txt"))),
                 " \r\n[Anna] 2001/05/14\r\n\r\na\nb\r\n" + Filled(2 * Buffer, 'w') + "\r\n");
    }

    // Bytes go out as they are, a Ctrl-Z or a lone CR too, in order with
    // the lines around them, whatever their length.
    void bytesAreWrittenAsTheyAre()
    {
        TextFile file;
        file.createNew(path("bytes.txt"));
        file.writeLine("a");
        // No line end is added, so what is written next follows directly: the "d" below stands on
        // the same line as the long run.
        file.writeBytes("b\rc\x1a");
        file.writeBytes(std::string(2 * Buffer, 'w'));
        file.writeBytes("");
        file.writeLine("d");
        file.close();
        QCOMPARE(FileBytes(dir_.filePath(QStringLiteral("bytes.txt"))),
                 "a\r\nb\rc\x1a" + Filled(2 * Buffer, 'w') + "d\r\n");
    }

    void writesEndOnPageBoundaries_data()
    {
        QTest::addColumn<std::string>("before");
        QTest::newRow("new file") << std::string();
        // From 1000 bytes on, the first write has to stop short of a whole number of pages, at
        // 3096 bytes or a multiple of 4096 more, for the later ones to be aligned.
        QTest::newRow("appended to an odd length") << std::string(1000, 'x');
    }

    // A page of the file written in two calls costs the kernel about as much
    // again: every write but the last ends on a page boundary, a long run as
    // a rewrite copies it in whole buffers, and the bytes stay as given.
    void writesEndOnPageBoundaries()
    {
        QFETCH(std::string, before);
        MemoryFileSystem fs;
        FileTree tree;
        if (!before.empty())
            tree.putFile("/runs.txt", before);
        fs.reset(tree);
        // The 17 extra bytes and the line end make the run end off any page boundary, so the short
        // lines after it start unaligned.
        const std::string longRun = std::string(3 * Buffer + 17, 'r') + "\r\n";
        TextFile file;
        if (before.empty())
            file.createNew("/runs.txt");
        else
            file.openForAppending("/runs.txt");
        // Dropping the record after the open leaves only what the writing below does.
        fs.clearRecord();
        file.writeLine("a");
        file.writeBytes(longRun);
        for (int line = 0; line < 3000; ++line)
            file.writeLine("a line of a card");
        file.close();

        std::vector<FileOp> writes;
        for (const FileOp& op : fs.changes())
            if (op.kind == FileOp::Kind::Write)
                writes.push_back(op);
        // The long run alone is over three buffers, and no write may exceed one, so at least four
        // are due. Fewer would mean the record was not taken.
        QVERIFY(writes.size() >= 4);
        std::string written;
        for (std::size_t at = 0; at < writes.size(); ++at) {
            // The boundary is one of the file, so the end counts from its start and includes the
            // bytes that were there before.
            const off_t end = writes[at].offset + static_cast<off_t>(writes[at].bytes.size());
            if (at + 1 < writes.size())
                QCOMPARE(end % 4096, off_t(0));
            QVERIFY(writes[at].bytes.size() <= TextFile::BufferSize);
            // Joined in the order they were made, the writes must give the text exactly, which
            // shows that none was repeated or out of turn.
            written += writes[at].bytes;
        }
        std::string lines = "a\r\n" + longRun;
        for (int line = 0; line < 3000; ++line)
            lines += "a line of a card\r\n";
        QCOMPARE(written, lines);
        // The lookup returns 0 on success and puts the node's index here. The stored bytes then
        // show that the old text was kept in front.
        std::size_t node = 0;
        QCOMPARE(fs.tree().lookup("/runs.txt", node), 0);
        QCOMPARE(fs.tree().node(node).bytes, before + lines);
    }

    // A new file holds card text or its lengths: under the usual umask it is
    // still the user's only.
    void aNewFileIsPrivate()
    {
        // The mask belongs to the whole process, so it is put back right after the file is made. A
        // mask of 022 takes away write permission only, so a result of 0600 must come from the
        // mode createNew asks for.
        const mode_t previous = ::umask(022);
        TextFile file;
        file.createNew(path("private.txt"));
        ::umask(previous);
        file.close();
        struct stat status = {};
        QCOMPARE(::stat(path("private.txt").c_str(), &status), 0);
        // Drops the bits for the file type, which st_mode holds as well.
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
    }

    // Destroying the object does not write out what is still buffered, so a caller who wants the
    // lines must call close(), flush() or sync().
    void unflushedLinesAreDroppedWithTheObject()
    {
        WriteFileBytes(dir_.filePath(QStringLiteral("drop.txt")), "a\r\n");
        {
            TextFile file;
            file.openForAppending(path("drop.txt"));
            file.writeLine("never written");
        }
        QCOMPARE(FileBytes(dir_.filePath(QStringLiteral("drop.txt"))), QByteArray("a\r\n"));
    }

    void failuresCarryTheirCode_data()
    {
        QTest::addColumn<FileAction>("action");
        QTest::addColumn<int>("code");

        // Opens and also reads one line, as a system may open a folder for reading and refuse only
        // the read itself. The name is captured by value because the action runs after this
        // function has returned.
        const auto read = [](const std::string& name) {
            return FileAction([name](TextFile& file, const std::string& folder) {
                file.openForReading(folder + "/" + name);
                file.readLine();
            });
        };
        const auto append = [](const std::string& name) {
            return FileAction([name](TextFile& file, const std::string& folder) {
                file.openForAppending(folder + "/" + name);
            });
        };
        QTest::newRow("missing file") << read("missing.txt") << 2;
        QTest::newRow("path through a file") << read("plain.txt/x") << 3;
        // One byte more than a single name may have.
        QTest::newRow("name too long") << read(std::string(NAME_MAX + 1, 'n')) << 3;
        QTest::newRow("folder read as a file") << read("folder") << 5;
        QTest::newRow("folder appended to") << append("folder") << 5;
        QTest::newRow("append to a missing file") << append("missing.txt") << 2;
        // Making a new file must not touch one that is there, so a taken name is a failure with
        // its errno added to the base.
        QTest::newRow("new file that exists")
            << FileAction([](TextFile& file, const std::string& folder) {
                   file.createNew(folder + "/plain.txt");
               })
            << InOutError::OtherErrnoBase + EEXIST;
    }

    void failuresCarryTheirCode()
    {
        QFETCH(FileAction, action);
        QFETCH(int, code);
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("folder")));
        WriteFileBytes(dir_.filePath(QStringLiteral("plain.txt")), "a\r\n");

        TextFile file;
        QCOMPARE(CodeOf([&] { action(file, dir_.path().toStdString()); }), code);
    }

    void operationsNeedTheRightOpenMode_data()
    {
        QTest::addColumn<FileAction>("action");
        QTest::addColumn<int>("code");

        // These three helpers bring the file into a state, never opened, open for reading or open
        // for appending, and then run the same small uses on it.
        const auto onClosed = [](std::function<void(TextFile&)> use) {
            return FileAction([use](TextFile& file, const std::string&) { use(file); });
        };
        const auto onReading = [](std::function<void(TextFile&)> use) {
            return FileAction([use](TextFile& file, const std::string& folder) {
                file.openForReading(folder + "/plain.txt");
                use(file);
            });
        };
        const auto onWriting = [](std::function<void(TextFile&)> use) {
            return FileAction([use](TextFile& file, const std::string& folder) {
                file.openForAppending(folder + "/plain.txt");
                use(file);
            });
        };
        const auto reads = [](TextFile& file) { file.readLine(); };
        const auto tests = [](TextFile& file) { file.atEnd(); };
        const auto writes = [](TextFile& file) { file.writeLine("x"); };
        const auto flushes = [](TextFile& file) { file.flush(); };
        const auto closes = [](TextFile& file) { file.close(); };
        const auto closesTwice = [](TextFile& file) {
            file.close();
            file.close();
        };
        // The code tells the kind of misuse: 103 for a file that is not open, 104 for reading one
        // opened for writing, and 105 for writing one opened for reading.
        QTest::newRow("read before open") << onClosed(reads) << 103;
        QTest::newRow("end test before open") << onClosed(tests) << 103;
        QTest::newRow("write before open") << onClosed(writes) << 103;
        QTest::newRow("flush before open") << onClosed(flushes) << 103;
        QTest::newRow("close before open") << onClosed(closes) << 103;
        // After close() the object answers as if it had never been opened.
        QTest::newRow("read after close") << onReading([](TextFile& file) {
            file.close();
            file.readLine();
        }) << 103;
        QTest::newRow("close twice") << onReading(closesTwice) << 103;
        QTest::newRow("write to a file being read") << onReading(writes) << 105;
        QTest::newRow("read from a file being written") << onWriting(reads) << 104;
        QTest::newRow("end test on a file being written") << onWriting(tests) << 104;
    }

    void operationsNeedTheRightOpenMode()
    {
        QFETCH(FileAction, action);
        QFETCH(int, code);
        WriteFileBytes(dir_.filePath(QStringLiteral("plain.txt")), "a\r\n");

        TextFile file;
        // The opening happens inside the same action, so a failed open would show here as a
        // different code.
        QCOMPARE(CodeOf([&] { action(file, dir_.path().toStdString()); }), code);
        // A refused call leaves the bytes alone, and so does opening for appending when there is
        // no mark to cut.
        QCOMPARE(FileBytes(dir_.filePath(QStringLiteral("plain.txt"))), QByteArray("a\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
