/*
 * Runs whole card store operations on a real file and checks what they leave: the file's bytes,
 * the headers listed, the text handed out and the code reported. Most tests are a pair, where a
 * function ending in _data fills a table and the slot of the same name runs once for each row. A
 * row writes its starting bytes through folder_, lets a CardStore work on them, in some tests
 * overwrites the file in between as another program would, and then compares. A store holds its
 * file against a second one, so a test ends its store before a fresh one lists the cards.
 */
#include "platform/io/InOutError.h"
#include "platform/io/TextFile.h"
#include "store/CardStore.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/store/CardFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using L = QList<QByteArray>;

namespace
{

// The mask 07777 drops the file type from st_mode, so the result compares directly with a mode
// such as 0600. stat follows links, so for a link this is the mode of the file it leads to.
mode_t PermissionsOf(const QString& path)
{
    // The word struct is needed here, since the function stat hides the type of the same name.
    struct stat status = {};
    // A failed stat ends the whole run, as there is no mode value a caller could tell apart from a
    // real one.
    if (::stat(path.toLocal8Bit().constData(), &status) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return status.st_mode & 07777;
}

// How a place is made to refuse writing.
enum class Refusal { Seam, PermissionBits };

} // namespace

// QtTest finds the tests through the private slots, so a helper such as openedOn has to stay
// outside that section or it would be run as a test. init and cleanup run around each row of a
// table, initTestCase and cleanupTestCase once around them all.
class TestCardStore final : public QObject
{
    Q_OBJECT

private:
    // Holds the folder of the current row. init puts a new one here before each row, so bytes,
    // locks and leftovers of one row never reach the next. The stores in the tests are locals and
    // are gone by then.
    std::unique_ptr<CardFolder> folder_;
    // The mask that was in force before the tests, as umask hands back the old value when it sets
    // a new one.
    mode_t previousUmask_ = 0;

    // A store on a card file of these bytes, opened as the program opens it.
    std::unique_ptr<CardStore> openedOn(const QByteArray& bytes) const
    {
        // The bytes are written before the store exists, so the store meets them as a file that
        // was already there. The store returned goes on holding the file: until the caller lets go
        // of it, the cards have to be listed through this store and not through a second one,
        // which would be refused.
        folder_->write(bytes);
        auto store = std::make_unique<CardStore>(folder_->data());
        // The callback drops what opening hands it. A test that needs the list asks for it later
        // with Call::Open on the same store.
        store->OpenCardFile([](const std::string&) {});
        return store;
    }

private slots:
    // The usual umask, which would let every user read what the program
    // makes unless it asks for less.
    void initTestCase() { previousUmask_ = ::umask(022); }
    // The mask belongs to the whole process and not to this object, so it is put back by hand.
    void cleanupTestCase() { ::umask(previousUmask_); }
    // The new folder is made before the old one is destroyed, as the assignment takes place once
    // make_unique has returned.
    void init() { folder_ = std::make_unique<CardFolder>(); }
    // Runs after a failed row as well. A failed QVERIFY or QCOMPARE leaves the slot at once, past
    // any reset at its end, and without this the next row would still have its writes refused.
    void cleanup() { FaultSeam::reset(); }

    // Output is what the routine hands out: the listed headers (open), the
    // new header (add), the body lines (read) or the removed positions
    // (delete). Cards is what a fresh store lists afterwards.
    void routinesLeaveTheseBytes_data()
    {
        // Each row below must give its values in the order and with the types of these columns,
        // and the slot fetches them by the same names. NoCardFile as the initial bytes means that
        // the row starts without a card file.
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<L>("cards");
        QTest::addColumn<L>("output");

        // Lines ends each text with CR LF, the last one too. Rows about a last line without its
        // end therefore spell out their bytes instead.
        const QByteArray sample =
            Lines({" ", "[Anna] 2001/05/14", "Call about the car", "Bring the papers",
                   "[Bob] 2001/05/15", "Birthday on Friday"});
        const L sampleCards{"[Anna] 2001/05/14", "[Bob] 2001/05/15"};

        // The filler is a line of one space. It does not begin with "[", so the new file lists no
        // card.
        QTest::newRow("open: first start writes the filler line")
            << NoCardFile << Call::Open() << QByteArray(" \r\n") << L{} << L{};
        QTest::newRow("open: lines beginning with [ are listed")
            << sample << Call::Open() << sample << sampleCards << sampleCards;
        // Listing goes by a line's first byte. A "[" further along does not make a card, yet it
        // does end the body of the card above, as the read and delete rows show.
        QTest::newRow("open: x[y] is not listed")
            << Lines({"[A] 1", "x[y]", "[B] 2"}) << Call::Open()
            << Lines({"[A] 1", "x[y]", "[B] 2"}) << L{"[A] 1", "[B] 2"} << L{"[A] 1", "[B] 2"};
        // A line ends at a CR, with or without an LF after it. Without a CR the whole file is one
        // line, and as its first byte is "[" all of it is listed as one header, the LFs included.
        // The next row begins with a space, so its single line is not listed.
        QTest::newRow("open: LF-only file is one line")
            << QByteArray("[A] 1\nbody\n[B] 2\n") << Call::Open()
            << QByteArray("[A] 1\nbody\n[B] 2\n") << L{"[A] 1\nbody\n[B] 2\n"}
            << L{"[A] 1\nbody\n[B] 2\n"};
        QTest::newRow("open: LF-only file not beginning with [")
            << QByteArray(" \n[A] 1\n") << Call::Open() << QByteArray(" \n[A] 1\n") << L{} << L{};
        // The byte 0x1a ends the file as far as the cards go: [B] 2 after it is not listed.
        // Opening does not write, so the hidden bytes stay where they are.
        QTest::newRow("open: Ctrl-Z hides the cards after it")
            << Lines({"[A] 1", "a"}) + "\x1a" + Lines({"[B] 2"}) << Call::Open()
            << Lines({"[A] 1", "a"}) + "\x1a" + Lines({"[B] 2"}) << L{"[A] 1"} << L{"[A] 1"};
        QTest::newRow("open: last line without its end")
            << QByteArray("x\r\n[A] 1") << Call::Open() << QByteArray("x\r\n[A] 1") << L{"[A] 1"}
            << L{"[A] 1"};
        QTest::newRow("open: identical headers")
            << Lines({"[A] 1", "a", "[A] 1", "b"}) << Call::Open()
            << Lines({"[A] 1", "a", "[A] 1", "b"}) << L{"[A] 1", "[A] 1"} << L{"[A] 1", "[A] 1"};
        QTest::newRow("open: empty file")
            << QByteArray("") << Call::Open() << QByteArray("") << L{} << L{};
        // The lines here are "x", "[A] 1", then one text that begins with an LF and runs on
        // through [B] 2 and [C] 3 to the next CR, then an empty line, and last "[D] 4". The LF
        // after the first CR LF belongs to the text that follows, which is why [B] 2 is not at a
        // line's start.
        QTest::newRow("open: a [ after a CR alone starts a line, after an LF it does not")
            << QByteArray("x\r[A] 1\r\n\n[B] 2\n[C] 3\r\r\n[D] 4") << Call::Open()
            << QByteArray("x\r[A] 1\r\n\n[B] 2\n[C] 3\r\r\n[D] 4") << L{"[A] 1", "[D] 4"}
            << L{"[A] 1", "[D] 4"};
        {
            // The cases above at every place in the scan's blocks of sixty-four
            // bytes, with headers long and short.
            QByteArray lines;
            // Filled along with the bytes, so what the scan should list comes from how the text
            // was built and not from a second scan.
            L headers;
            // The growing run of x moves each round's headers to other offsets. The second
            // header's length goes up and down with place % 50: at place 49 it is "[", 49 times y,
            // "49" and "]", 53 bytes in all, and at place 50 it is down to "[50]".
            for (int place = 0; place < 80; ++place) {
                const QByteArray number = QByteArray::number(place);
                const QByteArray shortHeader = "[A" + number + "] 1";
                const QByteArray longHeader = "[" + QByteArray(place % 50, 'y') + number + "]";
                lines += QByteArray(place, 'x') + "\r" + shortHeader + "\r\n\n[B] 2\n[C] 3\r\r\n" +
                         longHeader + "\r\nx[y]\r\n";
                headers << shortHeader << longHeader;
            }
            QTest::newRow("open: lines start alike wherever they fall")
                << lines << Call::Open() << lines << headers << headers;
        }
        // These bytes are not valid UTF-8, so decoding and encoding them again on the way would
        // not give them back. Headers and bodies have to pass through as plain bytes.
        QTest::newRow("open: bytes of any encoding")
            << Lines({"[\xe9t\xe9] 1", "\xff\xfe"}) << Call::Open()
            << Lines({"[\xe9t\xe9] 1", "\xff\xfe"}) << L{"[\xe9t\xe9] 1"} << L{"[\xe9t\xe9] 1"};

        // Adding puts the header together from the ID and the date, "[", the ID, "] " and the
        // date, and writes it after the filler line, which stays.
        QTest::newRow("add: to a new file")
            << NoCardFile
            << Call::Add("Anna", "2001/05/14", {"Call about the car", "Bring the papers"})
            << Lines({" ", "[Anna] 2001/05/14", "Call about the car", "Bring the papers"})
            << L{"[Anna] 2001/05/14"} << L{"[Anna] 2001/05/14"};
        // An empty line marks the end of the note: "a" and "b" are written, the empty line itself
        // and "c" are not.
        QTest::newRow("add: the note stops at its first empty line")
            << Lines({" "}) << Call::Add("A", "1", {"a", "b", "", "c"})
            << Lines({" ", "[A] 1", "a", "b"}) << L{"[A] 1"} << L{"[A] 1"};
        // The output is the one header just added, while the list has both twins. Equal headers
        // are not merged or refused.
        QTest::newRow("add: same ID on the same day")
            << Lines({" ", "[A] 1", "a"}) << Call::Add("A", "1", {"b"})
            << Lines({" ", "[A] 1", "a", "[A] 1", "b"}) << L{"[A] 1", "[A] 1"} << L{"[A] 1"};
        // The unfinished line "a" first gets a CR LF. Without it the header would be written as
        // "a[B] 2" and never be listed.
        QTest::newRow("add: after a last line without its end")
            << QByteArray("x\r\n[A] 1\r\na") << Call::Add("B", "2", {"b"})
            << QByteArray("x\r\n[A] 1\r\na\r\n[B] 2\r\nb\r\n") << L{"[A] 1", "[B] 2"} << L{"[B] 2"};
        // An LF alone ends no line, so the last line still counts as unfinished and gets a CR LF
        // after its LF.
        QTest::newRow("add: after a last line ending in a lone LF")
            << QByteArray("[A] 1\r\na\n") << Call::Add("B", "2", {"b"})
            << QByteArray("[A] 1\r\na\n\r\n[B] 2\r\nb\r\n") << L{"[A] 1", "[B] 2"} << L{"[B] 2"};
        QTest::newRow("add: an end mark at the end goes")
            << Lines({" "}) + "\x1a" << Call::Add("B", "2", {"b"}) << Lines({" ", "[B] 2", "b"})
            << L{"[B] 2"} << L{"[B] 2"};
        // Further up than the last 128 bytes, the mark still hides what
        // follows it, so the card must go before it to be listed at all.
        const QByteArray hidden = "\x1a" + Lines({"[H] 0", "hidden"}) + QByteArray(200, 'h');
        // The hidden part is 1 byte of mark, 7 and 8 bytes of lines and 200 bytes of h, 216 in
        // all, so its mark lies before the last 128 bytes. The new card takes the place of the
        // mark and of what came after it.
        QTest::newRow("add: a far end mark goes with what it hides")
            << Lines({" ", "[A] 1", "a"}) + hidden << Call::Add("B", "2", {"b"})
            << Lines({" ", "[A] 1", "a", "[B] 2", "b"}) << L{"[A] 1", "[B] 2"} << L{"[B] 2"};
        // Cutting at the mark leaves "a" without a line end, so the cut has to come first and the
        // check for an unfinished last line after it. The other way round the CR LF would be cut
        // off with the rest.
        QTest::newRow("add: a far end mark mid-line")
            << "[A] 1\r\na" + hidden << Call::Add("B", "2", {"b"})
            << Lines({"[A] 1", "a", "[B] 2", "b"}) << L{"[A] 1", "[B] 2"} << L{"[B] 2"};
        // Cutting at the later mark would leave the earlier one in the file, and the new card
        // would still be hidden behind it.
        QTest::newRow("add: cut at the first of two far marks")
            << Lines({"[A] 1"}) + hidden + hidden << Call::Add("B", "2", {"b"})
            << Lines({"[A] 1", "[B] 2", "b"}) << L{"[A] 1", "[B] 2"} << L{"[B] 2"};
        // The cut leaves nothing of the file. The header is then the first thing in it, with
        // neither a line end nor a filler line before it, the same as for the empty file in the
        // next row.
        QTest::newRow("add: a far end mark first in the file")
            << hidden << Call::Add("B", "2", {"b"}) << Lines({"[B] 2", "b"}) << L{"[B] 2"}
            << L{"[B] 2"};
        QTest::newRow("add: to an empty file") << QByteArray("") << Call::Add("B", "2", {"b"})
                                               << Lines({"[B] 2", "b"}) << L{"[B] 2"} << L{"[B] 2"};
        // Brackets in the ID are taken as they are. The note line "see [y]" is written unchanged
        // too, although reading the card later would stop before it.
        QTest::newRow("add: an ID with brackets")
            << Lines({" "}) << Call::Add("[x]", "1", {"see [y]"})
            << Lines({" ", "[[x]] 1", "see [y]"}) << L{"[[x]] 1"} << L{"[[x]] 1"};

        // Here the positions are 0, 1 and 2 for A, B and C; the filler line is not counted.
        const QByteArray threeCards =
            Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "b1", "[C] 3", "c1"});
        const L threeCardList{"[A] 1", "[B] 2", "[C] 3"};
        QTest::newRow("read: a middle card")
            << threeCards << Call::Read("[A] 1") << threeCards << threeCardList << L{"a1", "a2"};
        QTest::newRow("read: the last card, last line without its end")
            << QByteArray("[A] 1\r\na\r\n[B] 2\r\nb1\r\nb2") << Call::Read("[B] 2")
            << QByteArray("[A] 1\r\na\r\n[B] 2\r\nb1\r\nb2") << L{"[A] 1", "[B] 2"}
            << L{"b1", "b2"};
        // A header with nothing after it gives one empty line, and so does a header that is not
        // found, as in the next row. A header followed at once by another line with "[" gives no
        // line at all. Callers see L{""} in the first two cases and L{} in the third.
        QTest::newRow("read: a header that is the last line")
            << Lines({"[A] 1", "a", "[B] 2"}) << Call::Read("[B] 2")
            << Lines({"[A] 1", "a", "[B] 2"}) << L{"[A] 1", "[B] 2"} << L{""};
        QTest::newRow("read: a header no longer there")
            << threeCards << Call::Read("[D] 4") << threeCards << threeCardList << L{""};
        // A body ends at a line with "[" anywhere in it, so "b" after "see [x]" is not read,
        // although no new card begins there.
        QTest::newRow("read: see [x] ends the body")
            << Lines({"[A] 1", "a", "see [x]", "b"}) << Call::Read("[A] 1")
            << Lines({"[A] 1", "a", "see [x]", "b"}) << L{"[A] 1"} << L{"a"};
        QTest::newRow("read: a header right after the header")
            << Lines({"[A] 1", "[B] 2", "b"}) << Call::Read("[A] 1")
            << Lines({"[A] 1", "[B] 2", "b"}) << L{"[A] 1", "[B] 2"} << L{};
        QTest::newRow("read: identical headers give the first body")
            << Lines({"[A] 1", "first", "[A] 1", "second"}) << Call::Read("[A] 1")
            << Lines({"[A] 1", "first", "[A] 1", "second"}) << L{"[A] 1", "[A] 1"} << L{"first"};
        // Reading keeps empty lines and lines of one space. It is the rewrite of a deletion that
        // drops them, so reading must not be changed to match it.
        QTest::newRow("read: every byte of a body line comes back")
            << Lines({"[A] 1", "a\nb", "\xe9\x01 ", "", " "}) << Call::Read("[A] 1")
            << Lines({"[A] 1", "a\nb", "\xe9\x01 ", "", " "}) << L{"[A] 1"}
            << L{"a\nb", "\xe9\x01 ", "", " "};
        QTest::newRow("read: a header only within a line is not there")
            << Lines({"x[A] 1", "a", "[A] 1 y", "b"}) << Call::Read("[A] 1")
            << Lines({"x[A] 1", "a", "[A] 1 y", "b"}) << L{"[A] 1 y"} << L{""};
        // The second line here is an LF followed by "[A] 1", and the header asked for has that LF
        // too. The answer is its body "a". Taking the LF as part of the line end would find no
        // such line.
        QTest::newRow("read: the LF after a CR is no part of the next line")
            << QByteArray("x\r\n\n[A] 1\r\na\r\n[A] 1\r\nb\r\n") << Call::Read("\n[A] 1")
            << QByteArray("x\r\n\n[A] 1\r\na\r\n[A] 1\r\nb\r\n") << L{"[A] 1"} << L{"a"};
        // A line never holds a CR, so a header with one in it matches nothing, even though the
        // same bytes stand in the file.
        QTest::newRow("read: a header across two lines is no line")
            << Lines({"[A] 1", "a"}) << Call::Read("[A] 1\r\na") << Lines({"[A] 1", "a"})
            << L{"[A] 1"} << L{""};
        // An empty header is compared like any other text and matches the empty second line; what
        // follows it up to [B] 2 is read as its body.
        QTest::newRow("read: an empty header is the first empty line")
            << Lines({"[A] 1", "", "x", "[B] 2"}) << Call::Read("")
            << Lines({"[A] 1", "", "x", "[B] 2"}) << L{"[A] 1", "[B] 2"} << L{"x"};
        QTest::newRow("read: the header compared byte for byte")
            << Lines({"[a] 1", "lower", "[A] 1", "upper"}) << Call::Read("[A] 1")
            << Lines({"[a] 1", "lower", "[A] 1", "upper"}) << L{"[a] 1", "[A] 1"} << L{"upper"};

        // A deletion writes the whole file anew and leaves out the filler line as well as the
        // card. The position handed out, 1, counts the cards as they were before the deletion.
        QTest::newRow("delete: a middle card, the filler goes")
            << threeCards << Call::Delete("[B] 2") << Lines({"[A] 1", "a1", "a2", "[C] 3", "c1"})
            << L{"[A] 1", "[C] 3"} << L{"1"};
        QTest::newRow("delete: the last card with all its lines")
            << Lines({"[A] 1", "a", "[B] 2", "b1", "b2", "b3"}) << Call::Delete("[B] 2")
            << Lines({"[A] 1", "a"}) << L{"[A] 1"} << L{"1"};
        QTest::newRow("delete: the last card, last line without its end")
            << QByteArray("[A] 1\r\na\r\n[B] 2\r\nb") << Call::Delete("[B] 2")
            << Lines({"[A] 1", "a"}) << L{"[A] 1"} << L{"1"};
        // Lines that are empty or exactly one space are dropped from the whole file, not just from
        // the card. The line of two spaces is neither and stays.
        QTest::newRow("delete: empty and single-space lines go everywhere")
            << Lines({" ", "[A] 1", "", " ", "a", "  ", "[B] 2", " ", "b"}) << Call::Delete("[B] 2")
            << Lines({"[A] 1", "a", "  "}) << L{"[A] 1"} << L{"1"};
        // The body "a" ends at the next line with "[", which is the twin. That line is kept
        // without being compared with the header, so one card goes and the output is 0 alone.
        QTest::newRow("delete: an identical header right after the body stays")
            << Lines({"[A] 1", "a", "[A] 1", "b"}) << Call::Delete("[A] 1") << Lines({"[A] 1", "b"})
            << L{"[A] 1"} << L{"0"};
        // With another card between them both twins are found. Their positions, 0 and 2, are those
        // in the old file; after the first removal they are not counted anew.
        QTest::newRow("delete: identical headers apart both go")
            << Lines({"[A] 1", "a", "[B] 2", "b", "[A] 1", "c"}) << Call::Delete("[A] 1")
            << Lines({"[B] 2", "b"}) << L{"[B] 2"} << L{"0", "2"};
        // Without a match the file is still written anew, so the filler and the empty line go. The
        // empty output is what shows that no card was removed.
        QTest::newRow("delete: a header no longer there still rewrites")
            << Lines({" ", "[A] 1", "", "a"}) << Call::Delete("[C] 3") << Lines({"[A] 1", "a"})
            << L{"[A] 1"} << L{};
        QTest::newRow("delete: x[y] ends the body and stays")
            << Lines({"[A] 1", "a", "x[y]", "z", "[B] 2"}) << Call::Delete("[A] 1")
            << Lines({"x[y]", "z", "[B] 2"}) << L{"[B] 2"} << L{"0"};
        // The line "x[y]" is not listed and takes up no position, so [C] 3 is at 2 and not at 3.
        QTest::newRow("delete: positions count listed lines only")
            << Lines({"[A] 1", "x[y]", "[B] 2", "b", "[C] 3"}) << Call::Delete("[C] 3")
            << Lines({"[A] 1", "x[y]", "[B] 2", "b"}) << L{"[A] 1", "[B] 2"} << L{"2"};
        QTest::newRow("delete: a header that is the last line")
            << Lines({"[A] 1", "a", "[B] 2"}) << Call::Delete("[B] 2") << Lines({"[A] 1", "a"})
            << L{"[A] 1"} << L{"1"};
        // The line that ends the body is written with a CR LF, though it had no line end before.
        QTest::newRow("delete: a last line with [ ends the body and stays")
            << QByteArray("[A] 1\r\na\r\n[B] 2") << Call::Delete("[A] 1") << Lines({"[B] 2"})
            << L{"[B] 2"} << L{"0"};
        QTest::newRow("delete: from an empty file")
            << QByteArray("") << Call::Delete("[A] 1") << QByteArray("") << L{} << L{};
        // The filler is the file's one line, and dropping it leaves a file of no bytes, though no
        // card matched.
        QTest::newRow("delete: from a new file")
            << Lines({" "}) << Call::Delete("[A] 1") << QByteArray("") << L{} << L{};
        // The lone CR after the header and the one after 0x01 both come out as CR LF. The LF
        // between 0xe9 and 0x01 ends no line and is copied as a byte of its line.
        QTest::newRow("delete: line bytes kept, line ends made CR LF")
            << QByteArray("[A] 1\r\xe9\n\x01\r[B] 2\rb") << Call::Delete("[B] 2")
            << QByteArray("[A] 1\r\n\xe9\n\x01\r\n") << L{"[A] 1"} << L{"1"};
        // The rewrite stops at the mark, so the mark and [C] 3 are gone from the new file. Taking
        // the deletion back can bring them back, as the restoring rows show.
        QTest::newRow("delete: what Ctrl-Z hides is not written again")
            << Lines({"[A] 1", "a", "[B] 2", "b"}) + "\x1a" + Lines({"[C] 3"})
            << Call::Delete("[A] 1") << Lines({"[B] 2", "b"}) << L{"[B] 2"} << L{"0"};
    }

    void routinesLeaveTheseBytes()
    {
        QFETCH(QByteArray, initial);
        QFETCH(Call, call);
        QFETCH(QByteArray, expected);
        QFETCH(L, cards);
        QFETCH(L, output);

        // The file has to be in place before the store in the block below opens it.
        folder_->write(initial);
        L out;
        {
            // The block ends the store's life before the checks. listedCards works with a store of
            // its own, which could not open the file while this one held it.
            CardStore store(folder_->data());
            OpenFirst(store, call);
            Perform(store, call, out);
        }
        QCOMPARE(out, output);
        QCOMPARE(folder_->bytes(), expected);
        QCOMPARE(folder_->listedCards(), cards);
        // The card file and its lock are all that may remain. The working files of an add or a
        // rewrite would show up here if a routine left them behind.
        QCOMPARE(folder_->entries(),
                 QStringList({QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
    }

    // A deletion gives its cards back. Taken back while the file is as the
    // deletion left it, the file gets every byte back, the lines the
    // deletion dropped elsewhere too; once something else changed it, each
    // card goes back to its place and the dropped lines stay dropped. Each
    // row deletes the headers in turn, lets another program write the file
    // anew (unless meanwhile is NoCardFile), then restores the deletions
    // named by their index.
    void restoringPutsDeletedCardsBack_data()
    {
        // The numbers in restores are places in deletes, in the order in which the deletions are
        // taken back. places then lists where each card went, in that same order.
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<L>("deletes");
        QTest::addColumn<QByteArray>("meanwhile");
        QTest::addColumn<QList<int>>("restores");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<L>("places");

        const QByteArray untouched = NoCardFile;
        const QByteArray threeCards = Lines({"[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "c"});
        QTest::newRow("the first card")
            << threeCards << L{"[A] 1"} << untouched << QList<int>{0} << threeCards << L{"0"};
        QTest::newRow("a middle card")
            << threeCards << L{"[B] 2"} << untouched << QList<int>{0} << threeCards << L{"1"};
        QTest::newRow("the last card")
            << threeCards << L{"[C] 3"} << untouched << QList<int>{0} << threeCards << L{"2"};
        // B was at 1 when it went, and A at 0. Taking A back first gives the file that the first
        // deletion left, so that deletion too can be taken back byte for byte.
        QTest::newRow("two deletions, latest first")
            << threeCards << L{"[B] 2", "[A] 1"} << untouched << QList<int>{1, 0} << threeCards
            << L{"0", "1"};
        QTest::newRow("identical headers apart go back to both places")
            << Lines({"[A] 1", "x", "[B] 2", "b", "[A] 1", "y"}) << L{"[A] 1"} << untouched
            << QList<int>{0} << Lines({"[A] 1", "x", "[B] 2", "b", "[A] 1", "y"}) << L{"0", "2"};
        QTest::newRow("the card's own empty and single-space lines come back")
            << Lines({"[A] 1", "a", "[B] 2", "", " ", "b"}) << L{"[B] 2"} << untouched
            << QList<int>{0} << Lines({"[A] 1", "a", "[B] 2", "", " ", "b"}) << L{"1"};
        QTest::newRow("a header that was the last line comes back alone")
            << Lines({"[A] 1", "a", "[B] 2"}) << L{"[B] 2"} << untouched << QList<int>{0}
            << Lines({"[A] 1", "a", "[B] 2"}) << L{"1"};
        // The file is still as the deletion left it, so even the missing line end returns. The row
        // further down where the file was changed gives the card a line end.
        QTest::newRow("a last line without its end comes back as it was")
            << QByteArray("[A] 1\r\na\r\n[B] 2\r\nb") << L{"[B] 2"} << untouched << QList<int>{0}
            << QByteArray("[A] 1\r\na\r\n[B] 2\r\nb") << L{"1"};
        QTest::newRow("bytes of any encoding")
            << Lines({"[\xe9] 1", "\xff\x01", "[B] 2"}) << L{"[\xe9] 1"} << untouched
            << QList<int>{0} << Lines({"[\xe9] 1", "\xff\x01", "[B] 2"}) << L{"0"};
        QTest::newRow("into an emptied file") << Lines({"[A] 1", "a"}) << L{"[A] 1"} << untouched
                                              << QList<int>{0} << Lines({"[A] 1", "a"}) << L{"0"};
        QTest::newRow("a card before a body line with [ comes back before it")
            << Lines({"[A] 1", "a", "x[y]", "z", "[B] 2"}) << L{"[A] 1"} << untouched
            << QList<int>{0} << Lines({"[A] 1", "a", "x[y]", "z", "[B] 2"}) << L{"0"};
        // The filler went with the deletion although it belongs to no card. It returns here, which
        // putting back the lines of the card alone could not do.
        QTest::newRow("a new file's filler line comes back")
            << Lines({" ", "[A] 1", "a", "[B] 2", "b"}) << L{"[A] 1"} << untouched << QList<int>{0}
            << Lines({" ", "[A] 1", "a", "[B] 2", "b"}) << L{"0"};
        QTest::newRow("empty lines in other cards' bodies come back")
            << Lines({" ", "[A] 1", "", " ", "a", "[B] 2", "b", "[C] 3", "c", ""}) << L{"[B] 2"}
            << untouched << QList<int>{0}
            << Lines({" ", "[A] 1", "", " ", "a", "[B] 2", "b", "[C] 3", "c", ""}) << L{"1"};
        QTest::newRow("LF-only lines come back as they were")
            << QByteArray("[A] 1\r\nx\ny\n\r\n[B] 2\nb\n") << L{"[A] 1"} << untouched
            << QList<int>{0} << QByteArray("[A] 1\r\nx\ny\n\r\n[B] 2\nb\n") << L{"0"};
        // The deletion made CR LF of the lone CRs and left out the mark with what it hid. All of
        // that returns, so the record of a deletion covers more than the cards it lists.
        QTest::newRow("lone CR line ends and what Ctrl-Z hid come back")
            << QByteArray("[A] 1\ra\r[B] 2\rb\x1a[C] 3\r\n") << L{"[B] 2"} << untouched
            << QList<int>{0} << QByteArray("[A] 1\ra\r[B] 2\rb\x1a[C] 3\r\n") << L{"1"};
        // Deleting [A] 1 takes the first twin at 0, which puts [B] 2 at position 1 for the second
        // deletion. The undo therefore reports 1 and then 0.
        QTest::newRow("twins, two deletions, latest first")
            << Lines({" ", "[A] 1", "a", "", "[A] 1", "b", "[B] 2"}) << L{"[A] 1", "[B] 2"}
            << untouched << QList<int>{1, 0}
            << Lines({" ", "[A] 1", "a", "", "[A] 1", "b", "[B] 2"}) << L{"1", "0"};

        // The file changed by this run since: its own later deletion.
        QTest::newRow("the file shrank meanwhile: the card goes at the end")
            << threeCards << L{"[C] 3", "[B] 2"} << untouched << QList<int>{0}
            << Lines({"[A] 1", "a1", "a2", "[C] 3", "c"}) << L{"1"};
        // A goes from place 0, then B, by now at place 0 as well. A comes back first to place 0,
        // before C; B then goes to its place 0, before A. Each card returns to the place it had
        // when it was deleted, which is not the old order.
        QTest::newRow("taken back in the other order")
            << threeCards << L{"[A] 1", "[B] 2"} << untouched << QList<int>{0, 1}
            << Lines({"[B] 2", "b", "[A] 1", "a1", "a2", "[C] 3", "c"}) << L{"0", "0"};
        // The record of a deletion that removed nothing puts nothing in and reports no place.
        QTest::newRow("nothing deleted, nothing to put back")
            << Lines({"[A] 1", "a"}) << L{"[Z] 9"} << untouched << QList<int>{0}
            << Lines({"[A] 1", "a"}) << L{};

        // Another program wrote the file between the deletion and the undo.
        QTest::newRow("changed meanwhile: the card goes before the header at its place")
            << Lines({"[A] 1", "a", "x[y]", "z", "[B] 2"}) << L{"[A] 1"}
            << Lines({"x[y]", "z", "[B] 2", "[Z] 9"}) << QList<int>{0}
            << Lines({"x[y]", "z", "[A] 1", "a", "[B] 2", "[Z] 9"}) << L{"0"};
        // The card goes to place 1, before [Z] 9. The filler and the empty line of [A] 1 are not
        // put in, since the file is no longer the one they were dropped from.
        QTest::newRow("changed meanwhile: lines dropped elsewhere stay dropped")
            << Lines({" ", "[A] 1", "a", "", "[B] 2", "b"}) << L{"[B] 2"}
            << Lines({"[A] 1", "a", "[Z] 9", "z"}) << QList<int>{0}
            << Lines({"[A] 1", "a", "[B] 2", "b", "[Z] 9", "z"}) << L{"1"};
        QTest::newRow("changed meanwhile: a last line without its end comes back with one")
            << QByteArray("[A] 1\r\na\r\n[B] 2\r\nb") << L{"[B] 2"} << Lines({"[A] 1", "x"})
            << QList<int>{0} << Lines({"[A] 1", "x", "[B] 2", "b"}) << L{"1"};
        // Both texts are 10 bytes long, so the length does not show the change. The bytes must be
        // compared too, and the filler stays away as in any changed file.
        QTest::newRow("changed meanwhile, to the same length")
            << Lines({" ", "[A] 1", "a", "[B] 2", "b"}) << L{"[A] 1"} << Lines({"[B] 2", "x"})
            << QList<int>{0} << Lines({"[A] 1", "a", "[B] 2", "x"}) << L{"0"};
        // Writing the same bytes again does not count as a change, so the filler returns. What
        // decides is what the file holds and not when it was written.
        QTest::newRow("changed meanwhile, to the same bytes: taken back byte for byte")
            << Lines({" ", "[A] 1", "a", "[B] 2", "b"}) << L{"[A] 1"} << Lines({"[B] 2", "b"})
            << QList<int>{0} << Lines({" ", "[A] 1", "a", "[B] 2", "b"}) << L{"0"};
    }

    void restoringPutsDeletedCardsBack()
    {
        QFETCH(QByteArray, initial);
        QFETCH(L, deletes);
        QFETCH(QByteArray, meanwhile);
        QFETCH(QList<int>, restores);
        QFETCH(QByteArray, expected);
        QFETCH(L, places);

        folder_->write(initial);
        L out;
        {
            CardStore store(folder_->data());
            Perform(store, Call::Open(), out);
            // One record for each deletion, sized before the loop. The vector does not grow
            // afterwards, so the pointers handed to DeleteCard stay good.
            std::vector<RemovedCards> removed(static_cast<std::size_t>(deletes.size()));
            for (qsizetype i = 0; i < deletes.size(); ++i) {
                const std::vector<std::size_t> positions =
                    store.DeleteCard(deletes[i].toStdString(), &removed[std::size_t(i)]);
                // The positions returned and those in the record must agree, since the caller
                // updates its list by the first and the undo works by the second.
                QCOMPARE(positions, removed[std::size_t(i)].positions());
            }
            // The file changes while the store is still alive, so what the store remembers of it
            // may no longer hold. With NoCardFile the file is left as the last deletion made it.
            folder_->write(meanwhile);
            out.clear();
            for (const int i : restores)
                for (const std::size_t place : store.TakeBackDelete(removed[std::size_t(i)]).places)
                    out << QByteArray::number(qulonglong(place));
        }
        QCOMPARE(out, places);
        QCOMPARE(folder_->bytes(), expected);
        QCOMPARE(folder_->entries(),
                 QStringList({QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
    }

    // A save writes the card's new body and keeps every other byte, the list
    // and the header line included; taking it back gives the file back byte
    // for byte.
    void savingChangesOneBodyInPlace_data()
    {
        // A card to save is named by its place in the list together with its header. The rows
        // differ in which of the two decides.
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<int>("place");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<L>("note");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray newFile = Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "c"});
        // Unlike a deletion, a save keeps the filler and the empty lines of other cards. The new
        // body may be longer or shorter than the old one.
        QTest::newRow("a middle card of a new file, its filler stays")
            << newFile << 1 << QByteArray("[B] 2") << L{"x", "y"}
            << Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "x", "y", "[C] 3", "c"});
        QTest::newRow("the first card, a shorter body")
            << newFile << 0 << QByteArray("[A] 1") << L{"x"}
            << Lines({" ", "[A] 1", "x", "[B] 2", "b", "[C] 3", "c"});
        QTest::newRow("the last card")
            << newFile << 2 << QByteArray("[C] 3") << L{"x", "y", "z"}
            << Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "x", "y", "z"});
        QTest::newRow("empty lines in other cards' bodies stay")
            << Lines({"[A] 1", "", " ", "a", "[B] 2", "b", "[C] 3", "", "c"}) << 1
            << QByteArray("[B] 2") << L{"x"}
            << Lines({"[A] 1", "", " ", "a", "[B] 2", "x", "[C] 3", "", "c"});
        // The header alone would give the first twin. The list is A at 0, B at 1 and A at 2, so
        // place 2 picks the second.
        QTest::newRow("twins: the second one chosen")
            << Lines({"[A] 1", "first", "[B] 2", "b", "[A] 1", "second"}) << 2
            << QByteArray("[A] 1") << L{"x"}
            << Lines({"[A] 1", "first", "[B] 2", "b", "[A] 1", "x"});
        QTest::newRow("twins: the first one chosen, the other right after it")
            << Lines({"[A] 1", "first", "[A] 1", "second"}) << 0 << QByteArray("[A] 1") << L{"x"}
            << Lines({"[A] 1", "x", "[A] 1", "second"});
        QTest::newRow("the note stops at its first empty line")
            << newFile << 1 << QByteArray("[B] 2") << L{"x", "", "y"}
            << Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "x", "[C] 3", "c"});
        // The note's first line is already its end, so the body becomes empty and the header
        // remains.
        QTest::newRow("an empty note leaves the header alone")
            << newFile << 0 << QByteArray("[A] 1") << L{""}
            << Lines({" ", "[A] 1", "[B] 2", "b", "[C] 3", "c"});
        // The line of one space in the note is not empty, so it neither ends the note nor is
        // dropped. The old body's empty line goes because the whole body is replaced.
        QTest::newRow("the card's own empty lines go with its body")
            << Lines({"[A] 1", "a", "", " ", "b", "[B] 2"}) << 0 << QByteArray("[A] 1")
            << L{"a", " ", "b"} << Lines({"[A] 1", "a", " ", "b", "[B] 2"});
        QTest::newRow("a body line with [ ends the body and stays")
            << Lines({"[A] 1", "a", "x[y]", "z", "[B] 2"}) << 0 << QByteArray("[A] 1") << L{"b"}
            << Lines({"[A] 1", "b", "x[y]", "z", "[B] 2"});
        // The header gets its missing line end before the body is written, or the file would read
        // "[B] 2b".
        QTest::newRow("a header that is the last line, without its end")
            << QByteArray("[A] 1\r\na\r\n[B] 2") << 1 << QByteArray("[B] 2") << L{"b"}
            << Lines({"[A] 1", "a", "[B] 2", "b"});
        QTest::newRow("a last body line without its end")
            << QByteArray("[A] 1\r\na") << 0 << QByteArray("[A] 1") << L{"b"}
            << Lines({"[A] 1", "b"});
        QTest::newRow("LF-only lines elsewhere stay as they are")
            << QByteArray("[A] 1\r\na\r\n[B] 2\nb\n") << 0 << QByteArray("[A] 1") << L{"x"}
            << QByteArray("[A] 1\r\nx\r\n[B] 2\nb\n");
        QTest::newRow("LF inside a note line stays")
            << newFile << 2 << QByteArray("[C] 3") << L{"x\ny"}
            << Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "b", "[C] 3", "x\ny"});
        // The line ends within the part that is written anew become CR LF, the header's included.
        // Those after the card stay lone CRs.
        QTest::newRow("lone CR line ends stay; the header's gets its LF")
            << QByteArray("[A] 1\ra\r[B] 2\rb") << 0 << QByteArray("[A] 1") << L{"x"}
            << QByteArray("[A] 1\r\nx\r\n[B] 2\rb");
        // The old line "a" ended at the mark without a CR LF. The new body gets one, and the mark
        // with what it hides follows unchanged.
        QTest::newRow("what Ctrl-Z hides stays")
            << QByteArray("[A] 1\r\na\x1a[B] 2\r\n") << 0 << QByteArray("[A] 1") << L{"b"}
            << QByteArray("[A] 1\r\nb\r\n\x1a[B] 2\r\n");
        // The mark directly ends the header line, so both the header's line end and the body go in
        // before it.
        QTest::newRow("a header right before Ctrl-Z")
            << QByteArray("[A] 1\x1ahidden") << 0 << QByteArray("[A] 1") << L{"b"}
            << QByteArray("[A] 1\r\nb\r\n\x1ahidden");
        QTest::newRow("bytes of any encoding")
            << Lines({"[\xe9] 1", "\xff", "[B] 2"}) << 0 << QByteArray("[\xe9] 1") << L{"\x01\xfe"}
            << Lines({"[\xe9] 1", "\x01\xfe", "[B] 2"});
        // The list holds Z, A, B and A at places 0 to 3, so place 4 does not exist. The A at 3 is
        // one away and the A at 1 is three away, so the nearer one gets the new body.
        QTest::newRow("the list behind the file: the card nearest its place")
            << Lines({"[Z] 9", "[A] 1", "a", "[B] 2", "b", "[A] 1", "c"}) << 4
            << QByteArray("[A] 1") << L{"x"}
            << Lines({"[Z] 9", "[A] 1", "a", "[B] 2", "b", "[A] 1", "x"});

        // Nothing written.
        QTest::newRow("an unchanged body")
            << newFile << 1 << QByteArray("[B] 2") << L{"b"} << newFile;
        // The note is cut at its empty line before it is compared. What is left is "b", the body
        // already there, so there is nothing to write.
        QTest::newRow("unchanged once the note stops at its empty line")
            << newFile << 1 << QByteArray("[B] 2") << L{"b", "", "more"} << newFile;
        QTest::newRow("a header that is the last line, and no note")
            << Lines({"[A] 1", "a", "[B] 2"}) << 1 << QByteArray("[B] 2") << L{}
            << Lines({"[A] 1", "a", "[B] 2"});
        // A header that is not found makes the save answer false; the card is not added instead.
        // The next row is the same for a line that is in the file but is not listed as a card.
        QTest::newRow("no card has the header")
            << newFile << 1 << QByteArray("[D] 4") << L{"x"} << newFile;
        QTest::newRow("a header the list does not show")
            << Lines({"[A] 1", "x[y] 2", "b"}) << 0 << QByteArray("x[y] 2") << L{"x"}
            << Lines({"[A] 1", "x[y] 2", "b"});
    }

    void savingChangesOneBodyInPlace()
    {
        QFETCH(QByteArray, initial);
        QFETCH(int, place);
        QFETCH(QByteArray, header);
        QFETCH(L, note);
        QFETCH(QByteArray, expected);

        folder_->write(initial);
        CardStore store(folder_->data());
        L cards;
        Perform(store, Call::Open(), cards);
        ReplacedBody replaced;
        // The store answers whether it wrote anything. A row says so through its bytes: where
        // expected equals initial, the answer must be false.
        const bool saved =
            store.SaveCard(std::size_t(place), header.toStdString(), StdLines(note), &replaced);
        QCOMPARE(saved, expected != initial);
        QCOMPARE(folder_->bytes(), expected);
        L listed;
        // The same store lists the cards again, so this also checks what it keeps of the file
        // after its own write.
        Perform(store, Call::Open(), listed);
        QCOMPARE(listed, cards);
        QCOMPARE(folder_->entries(),
                 QStringList({QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
        // After a false answer there is no saved body to take back.
        if (!saved)
            return;

        // The file is still as the save left it, so the old bytes return exactly, lone CRs and a
        // missing last line end included.
        store.TakeBackSave(replaced);
        QCOMPARE(folder_->bytes(), initial);
    }

    // Once another program changed the file after a save, taking the save
    // back writes the old body to that card, wherever it now is, if it is
    // still there.
    void takingASaveBackAfterAnotherProgram_data()
    {
        QTest::addColumn<QByteArray>("meanwhile");
        QTest::addColumn<QByteArray>("expected");

        // The card has moved from place 1 to place 2 and is still found by its header. The empty
        // line within the old body comes back too.
        QTest::newRow("a card added above")
            << Lines({"[Z] 9", "z", " ", "[A] 1", "", "a", "[B] 2", "x"})
            << Lines({"[Z] 9", "z", " ", "[A] 1", "", "a", "[B] 2", "b1", "", "b2"});
        // The body written by the other program is replaced as well: the old body from before the
        // save wins over the newer one.
        QTest::newRow("the body changed again")
            << Lines({" ", "[A] 1", "", "a", "[B] 2", "y"})
            << Lines({" ", "[A] 1", "", "a", "[B] 2", "b1", "", "b2"});
        // Without the card there is nowhere to put the old body, and the file is left as it is.
        // The undo does not add the card anew.
        QTest::newRow("the card gone") << Lines({"[A] 1", "a"}) << Lines({"[A] 1", "a"});
    }

    void takingASaveBackAfterAnotherProgram()
    {
        QFETCH(QByteArray, meanwhile);
        QFETCH(QByteArray, expected);

        // The old body has an empty line in it, which a note given to a save could not have.
        // Taking the save back must therefore not stop at empty lines.
        const auto store = openedOn(Lines({" ", "[A] 1", "", "a", "[B] 2", "b1", "", "b2"}));
        ReplacedBody replaced;
        QVERIFY(store->SaveCard(1, "[B] 2", {"x"}, &replaced));
        QCOMPARE(folder_->bytes(), Lines({" ", "[A] 1", "", "a", "[B] 2", "x"}));
        folder_->write(meanwhile);
        store->TakeBackSave(replaced);
        QCOMPARE(folder_->bytes(), expected);
    }

    // Saves and deletions taken back newest first give the file back as it
    // was, whichever came first.
    void savesAndDeletionsTakenBackInTurn_data()
    {
        QTest::addColumn<bool>("saveFirst");
        QTest::newRow("save, delete, undo twice") << true;
        QTest::newRow("delete, save, undo twice") << false;
    }

    void savesAndDeletionsTakenBackInTurn()
    {
        QFETCH(bool, saveFirst);
        const QByteArray initial = Lines({" ", "[A] 1", "a", "", "[B] 2", "b", "[C] 3", " ", "c"});
        const auto store = openedOn(initial);
        ReplacedBody replaced;
        RemovedCards removed;
        // Both orders find their cards where they expect them. A stays at place 0 whether or not B
        // is there, and B is at place 1 whether or not A was saved.
        const auto save = [&] { return store->SaveCard(0, "[A] 1", {"x"}, &replaced); };
        const auto remove = [&] { return store->DeleteCard("[B] 2", &removed); };
        // remove gives a list of positions and save a bool, so the list is turned into a bool by
        // its size, and one check serves both orders.
        QCOMPARE(saveFirst ? save() : remove().size() == 1, true);
        QCOMPARE(saveFirst ? remove().size() == 1 : save(), true);
        // Both orders give the same bytes: the deletion drops the filler and the empty lines
        // elsewhere, and the save replaces the body of A.
        QCOMPARE(folder_->bytes(), Lines({"[A] 1", "x", "[C] 3", "c"}));
        // The undos run in the reverse order of the changes. Each then finds the file as its own
        // change left it, which is what gives back the filler and the empty lines.
        if (saveFirst) {
            QCOMPARE(store->TakeBackDelete(removed).places, std::vector<std::size_t>{1});
            store->TakeBackSave(replaced);
        } else {
            store->TakeBackSave(replaced);
            QCOMPARE(store->TakeBackDelete(removed).places, std::vector<std::size_t>{1});
        }
        QCOMPARE(folder_->bytes(), initial);
    }

    // A Ctrl-Z that a rewrite kept stays the end of the file for adding:
    // a card added after it would never be listed.
    void addingCutsAtACtrlZARewriteKept_data()
    {
        QTest::addColumn<bool>("bySave");
        QTest::newRow("kept by a save") << true;
        QTest::newRow("given back by an undo") << false;
    }

    void addingCutsAtACtrlZARewriteKept()
    {
        QFETCH(bool, bySave);
        // The hidden part is 1 + 7 + 200 bytes, 208 in all, so the mark is again further up than
        // the last 128 bytes and a look at the file's end alone would miss it.
        const QByteArray hidden = "\x1a" + Lines({"[H] 0"}) + QByteArray(200, 'h');
        const auto store = openedOn(Lines({"[A] 1", "a", "[B] 2", "b"}) + hidden);
        // After either way the mark is in the file that the store itself wrote last. A save copies
        // it along; a deletion drops it and the undo puts it back.
        if (bySave) {
            QVERIFY(store->SaveCard(1, "[B] 2", {"x"}));
        } else {
            RemovedCards removed;
            store->DeleteCard("[A] 1", &removed);
            store->TakeBackDelete(removed);
        }
        L listed;
        Perform(*store, Call::Add("C", "3", {"c"}), listed);
        listed.clear();
        Perform(*store, Call::Open(), listed);
        // C is listed because the add cut the file at the mark. Written after the mark it would be
        // hidden together with [H] 0.
        QCOMPARE(listed, L({"[A] 1", "[B] 2", "[C] 3"}));
    }

    // A save copies what follows the card byte for byte however many reads
    // it takes, a Ctrl-Z and what it hides included; an undo gives the old
    // file back, and adding afterwards still cuts at that Ctrl-Z.
    void aSaveCopiesALongRestAsItIs_data()
    {
        QTest::addColumn<int>("rest");
        QTest::addColumn<QByteArray>("hidden");
        // The rows are measured in the file layer's own buffer size, so they keep crossing its
        // edges if that size changes.
        const int buffer = static_cast<int>(TextFile::BufferSize);
        const QByteArray hidden = "\x1a" + Lines({"[H] 0"}) + QByteArray(300, 'h');
        QTest::newRow("a short rest") << 100 << QByteArray();
        QTest::newRow("a rest of several buffers") << 3 * buffer + 17 << QByteArray();
        QTest::newRow("a Ctrl-Z in the first read") << 100 << hidden;
        QTest::newRow("a Ctrl-Z some buffers on") << 3 * buffer + 17 << hidden;
        // The rest is filled up in whole lines, so it is a little longer than asked for. The mark
        // then falls within about a line's length of the point BufferSize bytes into the file.
        QTest::newRow("a Ctrl-Z where a buffer ends") << buffer - 40 << hidden;
    }

    void aSaveCopiesALongRestAsItIs()
    {
        QFETCH(int, rest);
        QFETCH(QByteArray, hidden);
        QByteArray after = "[B] 2\r\n";
        // Numbered lines of more than fifty bytes, so a piece that is lost, doubled or copied out
        // of order changes the bytes compared below.
        for (int line = 0; after.size() < rest; ++line)
            after += "line " + QByteArray::number(line) + " " + QByteArray(50, 'f') + "\r\n";
        after += hidden;
        const QByteArray initial = Lines({"[A] 1", "a"}) + after;
        const auto store = openedOn(initial);

        ReplacedBody replaced;
        QVERIFY(store->SaveCard(0, "[A] 1", {"x"}, &replaced));
        QCOMPARE(folder_->bytes(), Lines({"[A] 1", "x"}) + after);
        store->TakeBackSave(replaced);
        QCOMPARE(folder_->bytes(), initial);

        // Saves once more, this time without asking for a record. The add that follows then works
        // on a file whose last write was a save.
        QVERIFY(store->SaveCard(0, "[A] 1", {"x"}));
        L listed;
        Perform(*store, Call::Add("C", "3", {"c"}), listed);
        listed.clear();
        Perform(*store, Call::Open(), listed);
        QCOMPARE(listed, L({"[A] 1", "[B] 2", "[C] 3"}));
    }

    // What a deletion gives back is exactly what it took out of the file.
    void aDeletionGivesBackItsCards()
    {
        // The body of the first B ends at "x[y]", so the second B is found as a card of its own.
        // Its position is 2, as "x[y]" is not counted.
        folder_->write(Lines({"[A] 1", "a", "[B] 2", "b1", "", "b2", "x[y]", "[B] 2", "c"}));
        CardStore store(folder_->data());
        L out;
        Perform(store, Call::Open(), out);
        RemovedCards removed;
        store.DeleteCard("[B] 2", &removed);
        QCOMPARE(removed.cards.size(), std::size_t(2));
        QCOMPARE(removed.cards[0].position, std::size_t(1));
        // The record keeps the empty line between b1 and b2, although a rewrite leaves such lines
        // out of the file.
        QCOMPARE(removed.cards[0].lines, std::vector<std::string>({"[B] 2", "b1", "", "b2"}));
        QCOMPARE(removed.cards[1].position, std::size_t(2));
        QCOMPARE(removed.cards[1].lines, std::vector<std::string>({"[B] 2", "c"}));
    }

    // The store remembers where its last read met a far end mark; a file
    // changed since then must not be cut at that place.
    void aRememberedEndMarkIsCheckedBeforeTheCut_data()
    {
        QTest::addColumn<QByteArray>("changedTo");
        QTest::addColumn<QByteArray>("expected");

        // With 200 bytes after it the mark's place is beyond the last 128 bytes in the first two
        // rows, so the store has to go by what it remembers or look further.
        const QByteArray tail(200, 't');
        QTest::newRow("mark still there")
            << Lines({"[A] 1"}) + "\x1a" + tail << Lines({"[A] 1", "[B] 2", "b"});
        // An "x" stands where the mark was, and the length is the same as before. Nothing is
        // hidden now, so nothing may be cut: the card goes at the very end, after a CR LF for the
        // unfinished line.
        QTest::newRow("mark overwritten") << Lines({"[A] 1"}) + "x" + tail
                                          << Lines({"[A] 1"}) + "x" + tail + "\r\n[B] 2\r\nb\r\n";
        // The mark was 7 bytes into the file, after "[A] 1" and its CR LF. The file now has 5
        // bytes, so cutting at 7 would make it longer instead.
        QTest::newRow("file now shorter than the mark's place")
            << Lines({"[A]"}) << Lines({"[A]", "[B] 2", "b"});
    }

    void aRememberedEndMarkIsCheckedBeforeTheCut()
    {
        QFETCH(QByteArray, changedTo);
        QFETCH(QByteArray, expected);
        folder_->write(Lines({"[A] 1"}) + "\x1a" + QByteArray(200, 'h'));
        CardStore store(folder_->data());
        L out;
        // Opening reads the file up to the mark, which is when the store learns its place.
        Perform(store, Call::Open(), out);

        // Changes the file behind the store's back, between the read that met the mark and the add
        // that would cut there.
        folder_->write(changedTo);
        Perform(store, Call::Add("B", "2", {"b"}), out);
        QCOMPARE(folder_->bytes(), expected);
    }

    void missingFoldersAreMade_data()
    {
        // Names the deepest folder that is there beforehand; the store has to make the others on
        // the way to its file.
        QTest::addColumn<QString>("existing");

        QTest::newRow("no data folder, nor its parent") << QString();
        QTest::newRow("data folder only") << "local/share";
        QTest::newRow("maker folder only") << "local/share/olm";
        QTest::newRow("both folders, no file") << "local/share/olm/tindalor";
    }

    void missingFoldersAreMade()
    {
        QFETCH(QString, existing);
        // The first row has no folder at all, so mkpath is left out for it.
        if (!existing.isEmpty())
            QVERIFY(QDir().mkpath(folder_->path(existing)));
        const QString data = folder_->path(QStringLiteral("local/share"));

        CardStore store(data.toStdString());
        L cards;
        Perform(store, Call::Open(), cards);
        QCOMPARE(cards, L{});
        // The file is there with its filler line after opening alone, without any card having been
        // added.
        QCOMPARE(ReadCardFile(data), QByteArray(" \r\n"));
    }

    void placesThatCannotHoldTheFileAreReported_data()
    {
        // blocker is the path, below the data folder, that is taken by the wrong kind of thing;
        // asFolder tells which kind. A file in place of a folder on the way gives code 3, a folder
        // in place of the card file gives 5.
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("code");

        QTest::newRow("maker folder is a file") << "olm" << false << Call::Open() << 3;
        QTest::newRow("program folder is a file") << "olm/tindalor" << false << Call::Open() << 3;
        QTest::newRow("folder in place of the file: open")
            << "olm/tindalor/cards.txt" << true << Call::Open() << 5;
        QTest::newRow("folder in place of the file: add")
            << "olm/tindalor/cards.txt" << true << Call::Add("A", "1", {"a"}) << 5;
        QTest::newRow("folder in place of the file: read")
            << "olm/tindalor/cards.txt" << true << Call::Read("[A] 1") << 5;
        QTest::newRow("folder in place of the file: delete")
            << "olm/tindalor/cards.txt" << true << Call::Delete("[A] 1") << 5;
    }

    void placesThatCannotHoldTheFileAreReported()
    {
        QFETCH(QString, blocker);
        QFETCH(bool, asFolder);
        QFETCH(Call, call);
        QFETCH(int, code);

        const QString path = folder_->path(blocker);
        // For a blocking file just its parent is made, since the path itself must be free for the
        // file written next.
        QVERIFY(QDir().mkpath(asFolder ? path : QFileInfo(path).path()));
        if (!asFolder)
            WriteFileBytes(path, "not a folder");
        CardStore store(folder_->data());
        L out;
        QCOMPARE(CodeOfPerforming(store, call, out), code);
        QCOMPARE(out, L{});
        // The obstacle must still be what it was: the store may not clear it away to make room.
        QVERIFY(QFileInfo(path).isDir() == asFolder);
    }

    // A read-only card file, or a folder that takes no new file: the cards
    // are still listed and read, changes are refused, and once the cause is
    // gone the same store works again.
    void refusedWritesStillListAndRead_data()
    {
        // Each kind of refusal is tried on the file alone and on the folder. The seam refuses
        // within the program, the permission bits leave it to the system.
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("wholeFolder");

        QTest::newRow("read-only file, seam") << int(Refusal::Seam) << false;
        QTest::newRow("unwritable folder, seam") << int(Refusal::Seam) << true;
        QTest::newRow("read-only file, permission bits") << int(Refusal::PermissionBits) << false;
        QTest::newRow("unwritable folder, permission bits") << int(Refusal::PermissionBits) << true;
    }

    void refusedWritesStillListAndRead()
    {
        QFETCH(int, refusal);
        QFETCH(bool, wholeFolder);
        if (refusal == int(Refusal::PermissionBits) && ::geteuid() == 0)
            QSKIP("permission bits stop nothing for root; the seam rows cover the same paths");

        const QByteArray initial = Lines({" ", "[A] 1", "a", "[B] 2", "b"});
        folder_->write(initial);
        // With the file alone refused the folder still takes new files, and a rename into it needs
        // no right to write the old file. A deletion or a save must nevertheless be refused, so a
        // rewrite cannot rely on the rename to fail.
        const QString refused = wholeFolder ? folder_->programFolder() : folder_->cardPath();
        // Taken before the chmod below, so the former mode can be put back later.
        const mode_t permissions = PermissionsOf(refused);
        if (refusal == int(Refusal::Seam))
            FaultSeam::refuseWrites(refused.toStdString(), EACCES);
        else
            QVERIFY(::chmod(refused.toLocal8Bit().constData(), wholeFolder ? 0555 : 0444) == 0);

        // The store is made once the refusal is in force, so it never had the file open for
        // writing before.
        CardStore store(folder_->data());
        L out;
        QCOMPARE(CodeOfPerforming(store, Call::Open(), out), 0);
        QCOMPARE(out, L({"[A] 1", "[B] 2"}));
        out.clear();
        QCOMPARE(CodeOfPerforming(store, Call::Read("[B] 2"), out), 0);
        QCOMPARE(out, L{"b"});
        // Four kinds of change, each of which must report 5. The bytes are compared after all of
        // them, so a partial write by any one would show.
        QCOMPARE(CodeOfPerforming(store, Call::Add("C", "3", {"c"}), out), 5);
        QCOMPARE(CodeOfPerforming(store, Call::Delete("[A] 1"), out), 5);
        QCOMPARE(CodeOfPerforming(store, Call::Restore({{0, {"[Z] 9", "z"}}}), out), 5);
        QCOMPARE(CodeOfPerforming(store, Call::Save(1, "[B] 2", {"x"}), out), 5);
        QCOMPARE(folder_->bytes(), initial);

        // Lifts both kinds of refusal whichever the row used; for a seam row the chmod sets the
        // mode that is already there.
        FaultSeam::reset();
        QVERIFY(::chmod(refused.toLocal8Bit().constData(), permissions) == 0);
        out.clear();
        QCOMPARE(CodeOfPerforming(store, Call::Add("C", "3", {"c"}), out), 0);
        QCOMPARE(CodeOfPerforming(store, Call::Delete("[A] 1"), out), 0);
        // The output holds the header from the add and then the position from the deletion. A is
        // at 0, and the deletion also drops the filler.
        QCOMPARE(out, L({"[C] 3", "0"}));
        QCOMPARE(folder_->bytes(), Lines({"[B] 2", "b", "[C] 3", "c"}));
    }

    void aSecondStoreIsRefusedWhileTheFirstHoldsTheFile()
    {
        const QByteArray initial = Lines({" ", "[A] 1", "a"});
        folder_->write(initial);
        // Held by pointer, so the test can end this store halfway while the second one lives on.
        auto first = std::make_unique<CardStore>(folder_->data());
        L out;
        Perform(*first, Call::Open(), out);

        CardStore second(folder_->data());
        L refusedOut;
        // The code is the same for each call, reading included, and none of them may hand out any
        // text.
        for (const Call& call :
             {Call::Open(), Call::Add("B", "2", {"b"}), Call::Read("[A] 1"), Call::Delete("[A] 1")})
            QCOMPARE(CodeOfPerforming(second, call, refusedOut), InOutError::HeldByOtherCopy);
        QCOMPARE(refusedOut, L{});
        QCOMPARE(folder_->bytes(), initial);

        first.reset();
        // The refused store is not spoilt: once the first is gone it takes the file with the next
        // call, without being made anew.
        QCOMPARE(CodeOfPerforming(second, Call::Add("B", "2", {"b"}), out), 0);
        QCOMPARE(folder_->bytes(), Lines({" ", "[A] 1", "a", "[B] 2", "b"}));
        // Now the second store holds the file, so a third one is refused in its turn.
        QCOMPARE(
            CodeOf([&] { CardStore(folder_->data()).OpenCardFile([](const std::string&) {}); }),
            InOutError::HeldByOtherCopy);
    }

    void aLinkStaysALinkAndPermissionsStay_data()
    {
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<int>("permissions");

        QTest::newRow("file, 0600") << false << 0600;
        // With the mask 022 a file made with 0666 would get 0644. The modes 0600 and 0604 can
        // therefore not come about by default and have to be carried over from the old file.
        QTest::newRow("file, 0604") << false << 0604;
        QTest::newRow("file, 0644") << false << 0644;
        QTest::newRow("link, 0640") << true << 0640;
    }

    void aLinkStaysALinkAndPermissionsStay()
    {
        QFETCH(bool, viaLink);
        QFETCH(int, permissions);

        folder_->write(Lines({"[A] 1", "a", "[B] 2", "b"}));
        QString real = folder_->cardPath();
        if (viaLink) {
            QVERIFY(QDir().mkpath(folder_->path(QStringLiteral("elsewhere"))));
            real = folder_->path(QStringLiteral("elsewhere/real.txt"));
            QVERIFY(QFile::rename(folder_->cardPath(), real));
            // The target is relative and counts from the folder the link is in, two levels below
            // the data folder, and not from the folder the program runs in.
            QVERIFY(QFile::link(QStringLiteral("../../elsewhere/real.txt"), folder_->cardPath()));
        }
        QVERIFY(::chmod(real.toLocal8Bit().constData(), mode_t(permissions)) == 0);

        CardStore store(folder_->data());
        L out;
        Perform(store, Call::Open(), out);
        // The deletion and the restore replace the file by a new one, while the add writes to the
        // file that is there. Link and mode have to survive both ways of writing.
        Perform(store, Call::Delete("[A] 1"), out);
        Perform(store, Call::Add("C", "3", {"c"}), out);
        Perform(store, Call::Restore({{0, {"[A] 1", "a"}}}), out);

        // A new file renamed over the link's own name would take the link's place and leave the
        // real file with its old cards. The next check reads the real file for that reason.
        QCOMPARE(QFileInfo(folder_->cardPath()).isSymLink(), viaLink);
        QCOMPARE(FileBytes(real), Lines({"[A] 1", "a", "[B] 2", "b", "[C] 3", "c"}));
        QCOMPARE(PermissionsOf(real), mode_t(permissions));
        QVERIFY(QDir(QFileInfo(real).path())
                    .entryList({QStringLiteral(".*.new")}, QDir::Hidden)
                    .isEmpty());
    }

    // Folders made on the way to the card file, the file and its lock are
    // the user's only; folders that were there keep their modes.
    void whatAFirstStartMakesIsPrivate_data()
    {
        QTest::addColumn<QString>("existing");

        QTest::newRow("nothing there") << QString();
        QTest::newRow("parent of the data folder") << "local";
        QTest::newRow("data folder") << "local/share";
        QTest::newRow("maker folder") << "local/share/olm";
        QTest::newRow("program folder") << "local/share/olm/tindalor";
    }

    void whatAFirstStartMakesIsPrivate()
    {
        QFETCH(QString, existing);
        const QStringList folders{"local", "local/share", "local/share/olm",
                                  "local/share/olm/tindalor"};
        // Turns the deepest existing folder into a count from the top: "local/share" is at index 1
        // and gives 2, no folder gives 0.
        const qsizetype existingCount = existing.isEmpty() ? 0 : folders.indexOf(existing) + 1;
        for (qsizetype i = 0; i < existingCount; ++i) {
            QVERIFY(QDir().mkdir(folder_->path(folders[i])));
            // The mode 0755 shows that the mask from initTestCase is in force. With a stricter
            // mask the folders would be private without the store's doing.
            QCOMPARE(PermissionsOf(folder_->path(folders[i])), mode_t(0755));
        }

        CardStore store(folder_->path(QStringLiteral("local/share")).toStdString());
        L out;
        Perform(store, Call::Open(), out);
        Perform(store, Call::Add("A", "1", {"a"}), out);

        // Folders below the count were there before and keep 0755, the others were made by the
        // store and must be 0700.
        for (qsizetype i = 0; i < folders.size(); ++i)
            QCOMPARE(PermissionsOf(folder_->path(folders[i])),
                     mode_t(i < existingCount ? 0755 : 0700));
        for (const char* file : {"cards.txt", "cards.txt.lock"})
            QCOMPARE(PermissionsOf(folder_->path(QStringLiteral("local/share/olm/tindalor/") +
                                                 QLatin1String(file))),
                     mode_t(0600));
    }

    // The note of an unfinished add and the new file of a rewrite hold card
    // text too; a process killed while they exist leaves them private.
    void filesLeftByAKilledRoutineArePrivate_data()
    {
        // The add leaves its note under one name, and the three rewriting calls leave their new
        // file under another.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("leftover");

        QTest::newRow("add") << Call::Add("B", "2", {"b"}) << ".cards.txt.add";
        QTest::newRow("delete") << Call::Delete("[A] 1") << ".cards.txt.new";
        QTest::newRow("restore") << Call::Restore({{0, {"[Z] 9", "z"}}}) << ".cards.txt.new";
        QTest::newRow("save") << Call::Save(0, "[A] 1", {"x"}) << ".cards.txt.new";
    }

    void filesLeftByAKilledRoutineArePrivate()
    {
        QFETCH(Call, call);
        QFETCH(QString, leftover);
        const QString path = folder_->programFolder() + QLatin1Char('/') + leftover;
        // Tries the ends one after another, with n going up until the working file is left behind.
        // The steps of a routine can thus change without a number here having to follow.
        for (long n = 1;; ++n) {
            QVERIFY2(n < 100, "the routine never left the file behind");
            // Writes the card file again in each round, as a call ended late may already have
            // changed it.
            folder_->write(Lines({"[A] 1", "a"}));
            // The card file is readable by everyone, so a working file that took over its mode
            // right away would fail the check for 0600.
            QVERIFY(::chmod(folder_->cardPath().toLocal8Bit().constData(), 0644) == 0);
            // A call that ran through without being ended gives another status and fails the row,
            // so the search does not go on past the routine's last step.
            QCOMPARE(StatusOfCallEndedAt(folder_->data(), call, n), FaultSeam::ExitStatus);
            if (QFile::exists(path)) {
                QCOMPARE(PermissionsOf(path), mode_t(0600));
                return;
            }
        }
    }

    void aNewFileLeftByAKilledDeleteIsRemoved_data()
    {
        QTest::addColumn<bool>("viaLink");
        QTest::newRow("file") << false;
        QTest::newRow("link") << true;
    }

    void aNewFileLeftByAKilledDeleteIsRemoved()
    {
        QFETCH(bool, viaLink);
        const QByteArray initial = Lines({"[A] 1", "a"});
        folder_->write(initial);
        // The working file is named after the file it will replace and lies in the same folder.
        // With a link that is the real file, so the name becomes ".real.txt.new" and the place is
        // the real file's folder.
        QString leftover = folder_->programFolder() + QStringLiteral("/.cards.txt.new");
        if (viaLink) {
            QVERIFY(QFile::rename(folder_->cardPath(), folder_->path(QStringLiteral("real.txt"))));
            QVERIFY(QFile::link(folder_->path(QStringLiteral("real.txt")), folder_->cardPath()));
            leftover = folder_->path(QStringLiteral(".real.txt.new"));
        }
        // Half a header, as a rewrite cut short might leave it. It begins with "[", so it would
        // show in the list if it were ever taken for the card file.
        WriteFileBytes(leftover, Lines({"[half"}));

        // Listing the cards is what clears the leftover away. The check for the file's absence has
        // to come after it.
        QCOMPARE(folder_->listedCards(), L{"[A] 1"});
        QVERIFY(!QFile::exists(leftover));
        QCOMPARE(folder_->bytes(), initial);
    }

    // Each listed card's body comes back as the file holds its lines; a body
    // ends at a line holding "[", and lines after one that is not listed
    // belong to no card.
    void everyBodyIsReadAsTheFileHoldsIt_data()
    {
        // Each entry is one card's body as it stands in the file, line ends included, in the order
        // of the list.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<L>("bodies");

        QTest::newRow("two cards after the filler")
            << Lines({" ", "[A] 1", "a1", "a2", "[B] 2", "b"}) << L{"a1\r\na2\r\n", "b\r\n"};
        QTest::newRow("see [x] ends a body, what follows is no card's")
            << Lines({"[A] 1", "a", "see [x]", "lost", "[B] 2", "b"}) << L{"a\r\n", "b\r\n"};
        // A card without a body still has its entry, an empty one, so that entry n belongs to card
        // n of the list.
        QTest::newRow("a header right after a header")
            << Lines({"[A] 1", "[B] 2", "b"}) << L{"", "b\r\n"};
        // Nothing is made CR LF here, unlike in a rewrite: the lone CR, the LF and the missing
        // last line end all come back.
        QTest::newRow("line ends as they are, last line without one")
            << QByteArray("[A] 1\ra\rb\nc\r\n[B] 2\r\nlast") << L{"a\rb\nc\r\n", "last"};
        // The second LF begins a new line, so "[B] 2" is not at that line's start and makes no
        // card. The "[" still ends the body of A, which is why b does not appear.
        QTest::newRow("[ after a CR LF LF starts no card")
            << QByteArray("[A] 1\r\na\r\n\n[B] 2\r\nb\r\n") << L{"a\r\n"};
        QTest::newRow("a header last") << Lines({"[A] 1", "a", "[B] 2"}) << L{"a\r\n", ""};
        QTest::newRow("Ctrl-Z ends the last body")
            << Lines({"[A] 1", "a"}) + "\x1a" + Lines({"hidden", "[B] 2"}) << L{"a\r\n"};
        QTest::newRow("empty file") << QByteArray("") << L{};
        // The lead is BufferSize - 7 bytes long, and "[A] 1" with its CR LF takes 7. The header
        // line ends exactly BufferSize bytes into the file, and its body begins after that point.
        const QByteArray lead = QByteArray(int(TextFile::BufferSize) - 9, 'x') + "\r\n";
        QTest::newRow("cards across a read cut")
            << lead + Lines({"[A] 1", "a", "x[y]", "z", "[B] 2", "b"}) << L{"a\r\n", "b\r\n"};
    }

    void everyBodyIsReadAsTheFileHoldsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(L, bodies);
        folder_->write(bytes);
        CardStore store(folder_->data());
        // Asked of a store that has not been opened by a call before, so reading the bodies has to
        // find and open the file by itself.
        const PackedTexts read = store.ReadEveryCardBody();
        L got;
        for (std::size_t card = 0; card < read.size(); ++card)
            got << QByteArray(read[card].data(), qsizetype(read[card].size()));
        QCOMPARE(got, bodies);
    }

    // Lines are found wherever the file layer's reads happen to cut the
    // file: a header, its body and the next header each fall on every side
    // of a cut.
    void cardsAreFoundAcrossEveryReadCut_data()
    {
        QTest::addColumn<int>("lead");
        const int buffer = static_cast<int>(TextFile::BufferSize);
        // At buffer - 30 the point BufferSize bytes in lies just after the "[" of the third
        // header, which begins 29 bytes after the lead. At buffer + 1 it lies between the lead's
        // CR and LF, and at buffer + 2 before both.
        for (int lead = buffer - 30; lead <= buffer + 2; ++lead)
            QTest::addRow("first header at %d", lead) << lead;
    }

    void cardsAreFoundAcrossEveryReadCut()
    {
        QFETCH(int, lead);
        // Two bytes of the lead are its line end.
        const QByteArray bytes = QByteArray(lead - 2, 'x') + "\r\n" +
                                 Lines({"[A] 1", "a", "[B] 2", "b", "see [x]", "[C] 3"});
        folder_->write(bytes);
        CardStore store(folder_->data());
        L listed;
        Perform(store, Call::Open(), listed);
        QCOMPARE(listed, (L{"[A] 1", "[B] 2", "[C] 3"}));
        // The body of B ends at "see [x]", and C is the last line, so it gives one empty line.
        for (const auto& [header, body] :
             {std::pair<QByteArray, L>{"[A] 1", {"a"}}, {"[B] 2", {"b"}}, {"[C] 3", {""}}}) {
            L read;
            Perform(store, Call::Read(header), read);
            QCOMPARE(read, body);
        }
        L removed;
        Perform(store, Call::Delete("[B] 2"), removed);
        QCOMPARE(removed, L{"1"});
        // The line "see [x]" ended the body that was deleted and stays, so it now follows the body
        // of A.
        QCOMPARE(folder_->bytes(),
                 QByteArray(lead - 2, 'x') + "\r\n" + Lines({"[A] 1", "a", "see [x]", "[C] 3"}));
    }

    void notesAndFilesHaveNoFixedSize()
    {
        // The sizes are well beyond what a fixed table of cards or lines might hold; the note
        // alone has 3000 lines.
        QByteArray manyCards;
        for (int card = 0; card < 2000; ++card)
            manyCards += "[c" + QByteArray::number(card) + "] 1\r\nx\r\n";
        folder_->write(manyCards);
        L note;
        for (int i = 1; i <= 3000; ++i)
            note << "line " + QByteArray::number(i);
        {
            CardStore store(folder_->data());
            L out;
            Perform(store, Call::Open(), out);
            Perform(store, Call::Add("long", "1", note), out);

            out.clear();
            Perform(store, Call::Delete("[c0] 1"), out);
            QCOMPARE(out, L{"0"});
            out.clear();
            Perform(store, Call::Read("[long] 1"), out);
            // The whole note comes back after a deletion has rewritten the file around it, so the
            // rewrite is checked at this length as well as the add.
            QCOMPARE(out, note);
        }
        // Of 2000 cards one was added and one deleted, so there are 2000 again. The first is now
        // c1 and the last is the long one. The store above is gone by now, so a fresh one can list
        // them.
        const L cards = folder_->listedCards();
        QCOMPARE(cards.size(), 2000);
        QCOMPARE(cards.front(), QByteArray("[c1] 1"));
        QCOMPARE(cards.back(), QByteArray("[long] 1"));
    }

    // A change is on disk before it is reported: the last write is followed
    // by an fsync, and a rewritten file is renamed into place only after
    // that, with the folder put on disk afterwards.
    void changesReachTheDiskBeforeTheyAreReported_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<bool>("replacesTheFile");

        // An add writes to the file in place, so there is no rename to look for; the other three
        // replace the file.
        QTest::newRow("add") << Call::Add("C", "3", {"c"}) << false;
        QTest::newRow("delete") << Call::Delete("[A] 1") << true;
        QTest::newRow("restore") << Call::Restore({{1, {"[Z] 9", "z"}}}) << true;
        QTest::newRow("save") << Call::Save(1, "[B] 2", {"x"}) << true;
    }

    void changesReachTheDiskBeforeTheyAreReported()
    {
        QFETCH(Call, call);
        QFETCH(bool, replacesTheFile);
        folder_->write(Lines({"[A] 1", "a", "[B] 2", "b"}));
        CardStore store(folder_->data());
        L out;
        Perform(store, Call::Open(), out);

        // Recording starts after the file was opened, so the calls made while opening do not count
        // as part of the change.
        FaultSeam::recordCalls();
        Perform(store, call, out);
        const std::vector<std::string> calls = FaultSeam::recordedCalls();
        const auto begin = calls.begin();
        // Searching backwards and taking base gives the place just after the last write. If there
        // was no write, it gives the beginning, which the next check refuses.
        const auto lastWrite = std::find(calls.rbegin(), calls.rend(), "write").base();
        QVERIFY(lastWrite != begin);
        // Searched for from the last write on. An fsync between two writes would not cover the
        // later one.
        const auto syncAfterWrite = std::find(lastWrite, calls.end(), "fsync");
        QVERIFY(syncAfterWrite != calls.end());
        const auto rename = std::find(begin, calls.end(), "rename");
        QCOMPARE(rename != calls.end(), replacesTheFile);
        if (replacesTheFile) {
            // The order matters for a power cut: renaming first could leave the file's name on
            // bytes that are not on disk yet.
            QVERIFY(rename > syncAfterWrite);
            // A second fsync after the rename puts the new name on disk, as the first one covered
            // the new file's bytes but not its folder's entry.
            QVERIFY(std::find(rename, calls.end(), "fsync") != calls.end());
        }
    }

    void textThatWouldBreakTheFileIsRefused_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("code");

        // A CR would end the header line early, and a Ctrl-Z would hide the rest of the file, so
        // neither may get into any part of a card.
        QTest::newRow("CR in the ID") << Call::Add("A\rB", "1", {"a"}) << InOutError::RefusedText;
        QTest::newRow("Ctrl-Z in the date")
            << Call::Add("A", "1\x1a", {"a"}) << InOutError::RefusedText;
        QTest::newRow("CR in a note line")
            << Call::Add("A", "1", {"a", "b\rc"}) << InOutError::RefusedText;
        // The text is split after \x1a because a "c" right behind it would be read as a further
        // hex digit of the same byte.
        QTest::newRow("Ctrl-Z in a note line") << Call::Add("A", "1",
                                                            {"a", "b\x1a"
                                                                  "c"})
                                               << InOutError::RefusedText;
        // The note ends at its empty line, and what comes after is neither written nor checked, so
        // the call succeeds.
        QTest::newRow("Ctrl-Z after the note's end is never written")
            << Call::Add("A", "1", {"a", "", "\x1a"}) << 0;
        // An LF alone ends no line, so it cannot break the file and is allowed.
        QTest::newRow("LF stays in the text") << Call::Add("A", "1", {"a\nb"}) << 0;
        // The file has no card [A] 1 here. The text must be refused all the same, so it is checked
        // before it matters whether the card is there.
        QTest::newRow("CR in a saved line")
            << Call::Save(0, "[A] 1", {"a", "b\rc"}) << InOutError::RefusedText;
        QTest::newRow("Ctrl-Z in a saved line")
            << Call::Save(0, "[A] 1", {"\x1a"}) << InOutError::RefusedText;
    }

    void textThatWouldBreakTheFileIsRefused()
    {
        QFETCH(Call, call);
        QFETCH(int, code);
        folder_->write(Lines({" "}));
        {
            CardStore store(folder_->data());
            L out;
            Perform(store, Call::Open(), out);
            QCOMPARE(CodeOfPerforming(store, call, out), code);
        }
        // A call that succeeds leaves the one new card, a refused one leaves none. The store's
        // block has ended, so the list comes from a fresh store.
        QCOMPARE(folder_->listedCards(), code == 0 ? L{"[A] 1"} : L{});
    }
};

// Makes a main without a GUI application, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestCardStore)
#include "tst_cardstore.moc"
