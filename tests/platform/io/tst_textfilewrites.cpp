#include "platform/io/TextFile.h"
#include "tests/platform/io/FileTree.h"
#include "tests/platform/io/MemoryFileSystem.h"

#include <QTest>

#include <string>
#include <vector>

namespace
{
constexpr int Buffer = static_cast<int>(TextFile::BufferSize);
} // namespace

// What a text file hands the kernel as it writes, recorded by a file system
// in memory.
class TestTextFileWrites final : public QObject
{
    Q_OBJECT

private slots:
    void writesEndOnPageBoundaries_data()
    {
        QTest::addColumn<std::string>("before");
        QTest::newRow("new file") << std::string();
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
        const std::string longRun = std::string(3 * Buffer + 17, 'r') + "\r\n";
        TextFile file;
        if (before.empty())
            file.createNew("/runs.txt");
        else
            file.openForAppending("/runs.txt");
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
        QVERIFY(writes.size() >= 4);
        std::string written;
        for (std::size_t at = 0; at < writes.size(); ++at) {
            const off_t end = writes[at].offset + static_cast<off_t>(writes[at].bytes.size());
            if (at + 1 < writes.size())
                QCOMPARE(end % 4096, off_t(0));
            QVERIFY(writes[at].bytes.size() <= TextFile::BufferSize);
            written += writes[at].bytes;
        }
        std::string lines = "a\r\n" + longRun;
        for (int line = 0; line < 3000; ++line)
            lines += "a line of a card\r\n";
        QCOMPARE(written, lines);
        std::size_t node = 0;
        QCOMPARE(fs.tree().lookup("/runs.txt", node), 0);
        QCOMPARE(fs.tree().node(node).bytes, before + lines);
    }
};

QTEST_GUILESS_MAIN(TestTextFileWrites)
#include "tst_textfilewrites.moc"
