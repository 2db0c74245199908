// The merge base's list of versions as the card routines keep it: each
// write of this program's own adds one synced line, a list left part way
// by a cut or of the earlier format is still read, and a line that cannot
// be put on disk drops the base rather than being taken for listed.

#include "platform/io/ByteHash.h"
#include "store/CardStore.h"
#include "store/merge/MergeBase.h"
#include "store/rewrite/FileChanges.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/FileTree.h"
#include "tests/platform/io/MemoryFileSystem.h"
#include "tests/store/PowerCutFolders.h"

#include <QTest>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace
{

using namespace cutfolders;

const std::string Cards = " \r\n"
                          "[Anna] 2001/05/14\r\nCall about the car\r\n"
                          "[Bob] 2001/05/15\r\nBirthday on Friday\r\n"
                          "[Cleo] 2001/05/16\r\nWater the plants\r\n";

std::string Hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

std::string CardFile(const MemoryFileSystem& fs)
{
    std::string bytes;
    fs.tree().fileBytes(CardPath, bytes);
    return bytes;
}

std::string List(const MemoryFileSystem& fs)
{
    std::string bytes;
    fs.tree().fileBytes(BasePath, bytes);
    return bytes;
}

// Whether a program started afresh takes the card file as it stands for a
// version of its own.
bool ListedAsOwn(const MemoryFileSystem& fs)
{
    return MergeBase(BasePath).isOwn(FingerprintOf(CardFile(fs)));
}

using Routine = std::function<void(CardStore&, int round)>;

} // namespace

class TestMergeBaseList final : public QObject
{
    Q_OBJECT

    MemoryFileSystem fs;
    std::unique_ptr<CardStore> store;

    // A card file opened once, so its base is kept.
    void openOn(const std::string& cards)
    {
        FileTree tree;
        tree.makeFolders(Home);
        tree.putFile(CardPath, cards);
        fs.reset(tree);
        store = std::make_unique<CardStore>(DataFolder, BasePath);
        store->OpenCardFile([](const std::string&) {});
    }

private slots:
    void cleanup()
    {
        FaultSeam::reset();
        store.reset();
    }

    void everyOwnWriteIsListedWithoutARename_data()
    {
        QTest::addColumn<Routine>("routine");
        QTest::newRow("save") << Routine([](CardStore& s, int round) {
            s.SaveCard(1, "[Bob] 2001/05/15", {"Round " + std::to_string(round)});
        });
        QTest::newRow("delete") << Routine([](CardStore& s, int round) {
            s.AddCard("Dora" + std::to_string(round), "2024/06/01", {"Call back"});
            s.DeleteCard("[Dora" + std::to_string(round) + "] 2024/06/01");
        });
    }

    // Many writes in a row, well past the length at which the list is
    // written anew: after each, the file is listed as this program's own,
    // and the list never grows past what a start reads.
    void everyOwnWriteIsListedWithoutARename()
    {
        QFETCH(Routine, routine);
        openOn(Cards);
        std::size_t renamesOfTheList = 0;
        constexpr int Rounds = 80;
        for (int round = 0; round < Rounds; ++round) {
            fs.clearRecord();
            routine(*store, round);
            QVERIFY2(ListedAsOwn(fs), ("round " + std::to_string(round)).c_str());
            QVERIFY(List(fs).size() <= 4096);
            for (const FileOp& op : fs.changes())
                if (op.kind == FileOp::Kind::Rename && op.name == ".cards.base.new")
                    ++renamesOfTheList;
        }
        // Now and then the list is written anew; most writes only add a line.
        QVERIFY(renamesOfTheList > 0);
        QVERIFY(renamesOfTheList < Rounds / 4);
    }

    // A list as the earlier format wrote it: the checksum of every line
    // after them. Read, and written in the new format at the next write.
    void aListOfTheEarlierFormatIsRead()
    {
        openOn(Cards);
        const FileFingerprint print = FingerprintOf(Cards);
        std::string list = "tindalor base 2\no " + std::to_string(print.length) + " " +
                           Hex(print.hash) + " " + Hex(0) + "\n";
        list += Hex(ByteHash::of(list)) + "\n";
        fs.tree().putFile(BasePath, list);
        QVERIFY(ListedAsOwn(fs));

        store = std::make_unique<CardStore>(DataFolder, BasePath);
        store->OpenCardFile([](const std::string&) {});
        QVERIFY(ListedAsOwn(fs));
        QCOMPARE(List(fs), list);
        store->DeleteCard("[Bob] 2001/05/15");
        QVERIFY(ListedAsOwn(fs));
        QVERIFY(List(fs).rfind("tindalor base 3\n", 0) == 0);
        // The version before stays listed as well.
        QVERIFY(MergeBase(BasePath).isOwn(print));
    }

    // A cut part way through an added line leaves a piece of it at the
    // end: the lines before it still count, and the next version is not
    // written after the piece, where it would be lost with it, whether this
    // copy of the program read the list before or after the cut.
    void aLineACutLeftPartWayEndsTheList()
    {
        openOn(Cards);
        store->SaveCard(0, "[Anna] 2001/05/14", {"Call at nine"});
        const std::string saved = CardFile(fs);
        const std::string whole = List(fs);
        fs.tree().putFile(BasePath, whole + "o 123 00ab");

        store = std::make_unique<CardStore>(DataFolder, BasePath);
        store->OpenCardFile([](const std::string&) {});
        QVERIFY(ListedAsOwn(fs));
        store->DeleteCard("[Bob] 2001/05/15");
        QVERIFY(ListedAsOwn(fs));
        QVERIFY(MergeBase(BasePath).isOwn(FingerprintOf(saved)));
        QVERIFY(List(fs).find("o 123 00ab") == std::string::npos);

        // The same left by another copy of the program while this one runs.
        fs.tree().putFile(BasePath, List(fs) + "o 123 00ab");
        store->DeleteCard("[Cleo] 2001/05/16");
        QVERIFY(ListedAsOwn(fs));
        QVERIFY(List(fs).find("o 123 00ab") == std::string::npos);
    }

    // The added line written but not put on disk: the write goes ahead,
    // and the list is dropped, never left naming a version a cut may take
    // back. The next merge then takes both files' cards, as a first merge.
    void aListLineThatFailsToSyncDropsTheBase()
    {
        openOn(Cards);
        store->SaveCard(0, "[Anna] 2001/05/14", {"Call at nine"});
        const std::string saved = CardFile(fs);
        const std::size_t listed = List(fs).size();
        const FileTree before = fs.tree();
        const auto deleteBob = [&] {
            fs.reset(before);
            store = std::make_unique<CardStore>(DataFolder, BasePath);
            store->OpenCardFile([](const std::string&) {});
            fs.clearRecord();
        };
        // Where the line is synced, found in a run without faults.
        deleteBob();
        QVERIFY(!store->DeleteCard("[Bob] 2001/05/15").empty());
        const std::string deleted = CardFile(fs);
        std::optional<std::size_t> line;
        std::optional<std::size_t> lineSync;
        for (const FileOp& op : fs.changes()) {
            if (op.kind == FileOp::Kind::Write && op.offset == static_cast<off_t>(listed))
                line = op.node;
            else if (op.kind == FileOp::Kind::Sync && line && op.node == *line && !lineSync)
                lineSync = op.call;
        }
        QVERIFY(lineSync);

        deleteBob();
        FaultSeam::failAt(static_cast<long>(*lineSync) + 1, EIO);
        QVERIFY(!store->DeleteCard("[Bob] 2001/05/15").empty());
        QVERIFY(CardFile(fs) == deleted);
        QVERIFY(deleted != saved);
        QVERIFY(!ListedAsOwn(fs));
        std::string list;
        QVERIFY(!fs.tree().fileBytes(BasePath, list));
    }
};

QTEST_GUILESS_MAIN(TestMergeBaseList)
#include "tst_mergebaselist.moc"
