/*
 * Runs a card store on files and directory entries it would not write itself: odd line ends,
 * Ctrl-Z, NUL bytes, broken UTF-8, huge files, links, FIFOs and a file without permissions. A test
 * puts its starting state into a fresh CardFolder, sends calls through Perform, and compares both
 * the lines handed back and what is left on disk. Perform appends to the list it is given, so a
 * test either clears that list between calls or expects the earlier lines to be there still. The
 * permission test differs in that it makes its calls in child processes and judges them by how
 * they end and by their code.
 */
#include "store/CardStore.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/store/CardFolder.h"
#include "tests/store/StoreProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using L = QList<QByteArray>;

namespace
{

// What stands where the card file should be.
enum class Place { LinkToFolder, DanglingLink, LinkToItself, Fifo, LinkToFifo };

// The card every addition here writes.
const Call AddN = Call::Add("N", "9", {"n"});
// The bytes AddN puts at the end of a file. When the text before it has no line end, the store
// writes a CRLF first, which the expected values below spell out.
const QByteArray Added = "[N] 9\r\nn\r\n";

QByteArray Raw(const char* bytes, int size)
{
    // The explicit size keeps NUL bytes; a QByteArray made from a bare literal would stop at the
    // first one.
    return QByteArray(bytes, size);
}

// Reads every listed card; each body is followed by a "--" of its own.
L BodiesOf(CardStore& store, const L& listed)
{
    L bodies;
    for (const QByteArray& header : listed) {
        // A card without body lines still gives one empty line, so it shows up as "" and then
        // "--".
        Perform(store, Call::Read(header), bodies);
        bodies << "--";
    }
    return bodies;
}

// A file of a million short lines: ten cards, their bodies a mix of plain,
// empty and single-space lines.
struct MillionLines {
    static constexpr int LineCount = 1000000;
    static constexpr int CardEvery = 100000;

    QByteArray bytes;
    L listed;
    L bodies;              // as BodiesOf gives them
    QByteArray withoutOne; // the file once the card below is deleted
    QByteArray deleted;

    // Builds the file and all that is expected of it in one pass, so the lists and the bytes
    // cannot drift apart.
    MillionLines()
    {
        static const QByteArray BodyLines[] = {"x", "", " "};
        // The longest body line is one character and a CRLF, 3 bytes. A third of the lines are
        // empty and take 2, which leaves room for the ten longer headers.
        bytes.reserve(3 * LineCount);
        deleted = "[c4] 1";
        bool inDeleted = false;
        for (int i = 0; i < LineCount; ++i) {
            const bool header = i % CardEvery == 0;
            const QByteArray line =
                header ? "[c" + QByteArray::number(i / CardEvery) + "] 1" : BodyLines[i % 3];
            bytes += line + "\r\n";
            if (header) {
                // A header closes the card before it; the first header has none to close, and the
                // last card is closed after the loop.
                if (!listed.isEmpty())
                    bodies << "--";
                listed << line;
                // Set before the check below, so the deleted card's own header is left out too,
                // and it stays true until [c5] begins.
                inDeleted = line == deleted;
            } else {
                bodies << line;
            }
            if (!inDeleted && line != "" && line != " ")
                withoutOne += line + "\r\n";
        }
        bodies << "--";
    }
};

} // namespace

// Each data row gets a CardFolder of its own, so no row sees files another one left.
class TestHostileFiles final : public QObject
{
    Q_OBJECT

private slots:
    // Files the program did not write. Each is opened, every listed card is
    // read, a card is added, and (from the same start) a card is deleted.
    void filesFromElsewhereBehaveAsTheFormatSays_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<L>("listed");
        QTest::addColumn<L>("bodies");
        QTest::addColumn<QByteArray>("afterAdd");
        // The header to delete. Where the file has no such card, removed is empty, but afterDelete
        // still shows the file rewritten in the store's own form.
        QTest::addColumn<QByteArray>("target");
        // What the deletion hands back: the card's index in the listing, or nothing when no card
        // matched.
        QTest::addColumn<L>("removed");
        QTest::addColumn<QByteArray>("afterDelete");

        QTest::newRow("empty") << QByteArray("") << L{} << L{} << Added << QByteArray("[N] 9")
                               << L{} << QByteArray("");
        // A CR alone ends a line, so the addition puts no CRLF before the new card. The deletion
        // finds no card but drops the empty line.
        QTest::newRow("only CR") << QByteArray("\r") << L{} << L{} << "\r" + Added
                                 << QByteArray("[N] 9") << L{} << QByteArray("");
        // A LF is text, not a line end. The line holding it is unfinished, so the addition ends it
        // with a CRLF, and the deletion keeps it because it is not empty.
        QTest::newRow("only LF") << QByteArray("\n") << L{} << L{} << "\n\r\n" + Added
                                 << QByteArray("[N] 9") << L{} << QByteArray("\n\r\n");
        // Without any CR the whole text is one line, and as it starts with [ it is one long header
        // with no body.
        QTest::newRow("LF line ends: one line, one card")
            << QByteArray("[A] 1\na\n[B] 2\nb\n") << L{"[A] 1\na\n[B] 2\nb\n"} << L{"", "--"}
            << "[A] 1\na\n[B] 2\nb\n\r\n" + Added << QByteArray("[A] 1\na\n[B] 2\nb\n") << L{"0"}
            << QByteArray("");
        // Adding leaves the old CRs as they are and only ends the unfinished "b"; deleting writes
        // the remaining lines anew with CRLF.
        QTest::newRow("CR line ends")
            << QByteArray("[A] 1\ra\r[B] 2\rb") << L{"[A] 1", "[B] 2"} << L{"a", "--", "b", "--"}
            << "[A] 1\ra\r[B] 2\rb\r\n" + Added << QByteArray("[A] 1") << L{"0"}
            << QByteArray("[B] 2\r\nb\r\n");
        // The CR ends each line and the LF before it stays as the line's last byte, in the header
        // as in the body.
        QTest::newRow("LF CR line ends")
            << QByteArray("[A] 1\n\ra\n\r") << L{"[A] 1\n"} << L{"a\n", "--"}
            << "[A] 1\n\ra\n\r" + Added << QByteArray("[A] 1\n") << L{"0"} << QByteArray("");
        QTest::newRow("lone CR at the end")
            << QByteArray("[A] 1\r\na\r") << L{"[A] 1"} << L{"a", "--"} << "[A] 1\r\na\r" + Added
            << QByteArray("[N] 9") << L{} << QByteArray("[A] 1\r\na\r\n");
        // Ctrl-Z ends the text. [B] is neither listed nor found for deletion, and both adding and
        // deleting drop everything from the Ctrl-Z on.
        QTest::newRow("Ctrl-Z in the middle")
            << QByteArray("[A] 1\r\na\r\n\x1a[B] 2\r\nb\r\n") << L{"[A] 1"} << L{"a", "--"}
            << "[A] 1\r\na\r\n" + Added << QByteArray("[B] 2") << L{}
            << QByteArray("[A] 1\r\na\r\n");
        // The cut leaves "a" without a line end, so the CRLF after it in afterAdd is one the
        // addition wrote.
        QTest::newRow("Ctrl-Z in the middle of a line")
            << QByteArray("[A] 1\r\na\x1a\r\n[B] 2\r\n") << L{"[A] 1"} << L{"a", "--"}
            << "[A] 1\r\na\r\n" + Added << QByteArray("[A] 1") << L{"0"} << QByteArray("");
        QTest::newRow("Ctrl-Z at the end")
            << QByteArray("[A] 1\r\na\r\n\x1a") << L{"[A] 1"} << L{"a", "--"}
            << "[A] 1\r\na\r\n" + Added << QByteArray("[A] 1") << L{"0"} << QByteArray("");
        QTest::newRow("Ctrl-Z only") << QByteArray("\x1a") << L{} << L{} << Added
                                     << QByteArray("[N] 9") << L{} << QByteArray("");
        QTest::newRow("NUL bytes")
            << Raw("[A\0] 1\r\na\0b\r\n\0\r\n", 16) << L{Raw("[A\0] 1", 6)}
            << L{Raw("a\0b", 3), Raw("\0", 1), "--"} << Raw("[A\0] 1\r\na\0b\r\n\0\r\n", 16) + Added
            << QByteArray("[N] 9") << L{} << Raw("[A\0] 1\r\na\0b\r\n\0\r\n", 16);
        // Bytes pass through unchanged, with no decoding on the way. The second card has no body,
        // and its index is 1.
        QTest::newRow("invalid UTF-8")
            << QByteArray("[\xff\xfe] 1\r\n\xc3\x28\r\n\xed\xa0\x80\r\n[\x80] 2\r\n")
            << L{"[\xff\xfe] 1", "[\x80] 2"} << L{"\xc3\x28", "\xed\xa0\x80", "--", "", "--"}
            << "[\xff\xfe] 1\r\n\xc3\x28\r\n\xed\xa0\x80\r\n[\x80] 2\r\n" + Added
            << QByteArray("[\x80] 2") << L{"1"}
            << QByteArray("[\xff\xfe] 1\r\n\xc3\x28\r\n\xed\xa0\x80\r\n");
        QTest::newRow("a header of only [")
            << QByteArray("[") << L{"["} << L{"", "--"} << "[\r\n" + Added << QByteArray("[")
            << L{"0"} << QByteArray("");
        // A lone [ is a header like any other, so it ends the body of [A] and takes "b" as its
        // own.
        QTest::newRow("a line of only [ between cards")
            << QByteArray("[A] 1\r\na\r\n[\r\nb\r\n") << L{"[A] 1", "["} << L{"a", "--", "b", "--"}
            << "[A] 1\r\na\r\n[\r\nb\r\n" + Added << QByteArray("[A] 1") << L{"0"}
            << QByteArray("[\r\nb\r\n");
        // Adding keeps the blank lines in front of the new card; deleting drops them, the
        // single-space one included.
        QTest::newRow("nothing but line ends")
            << QByteArray("\r\n\r\n\r\n \r\n") << L{} << L{} << "\r\n\r\n\r\n \r\n" + Added
            << QByteArray("[N] 9") << L{} << QByteArray("");
    }

    void filesFromElsewhereBehaveAsTheFormatSays()
    {
        QFETCH(QByteArray, initial);
        QFETCH(L, listed);
        QFETCH(L, bodies);
        QFETCH(QByteArray, afterAdd);
        QFETCH(QByteArray, target);
        QFETCH(L, removed);
        QFETCH(QByteArray, afterDelete);

        CardFolder folder;
        folder.write(initial);
        {
            CardStore store(folder.data());
            L out;
            Perform(store, Call::Open(), out);
            QCOMPARE(out, listed);
            QCOMPARE(BodiesOf(store, listed), bodies);
            out.clear();
            Perform(store, AddN, out);
            QCOMPARE(out, L{"[N] 9"});
            QCOMPARE(folder.bytes(), afterAdd);
        }
        QCOMPARE(folder.listedCards(), listed + L{"[N] 9"});

        // Back to the starting bytes, so the deletion does not see the card added above. The first
        // store has gone out of scope by now.
        folder.write(initial);
        CardStore store(folder.data());
        L out;
        Perform(store, Call::Open(), out);
        out.clear();
        Perform(store, Call::Delete(target), out);
        QCOMPARE(out, removed);
        QCOMPARE(folder.bytes(), afterDelete);
    }

    // Something other than a plain file where the card file should be. Each
    // routine, run after a failed opening as the window would run it, fails
    // with a code of its own and leaves the place as it was.
    void placesThatHoldNoCardFileAreReported_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QList<int>>("codes"); // open, add, read, delete

        const int denied = 5;
        const int notFound = 2;
        QTest::newRow("a link to a folder")
            << int(Place::LinkToFolder) << QList<int>{denied, denied, denied, denied};
        QTest::newRow("a dangling link")
            << int(Place::DanglingLink) << QList<int>{notFound, notFound, notFound, notFound};
        // An errno without a code of its own here is expected as 1000 plus its value; on Linux
        // ELOOP is 40, which gives 1040.
        QTest::newRow("a link to itself")
            << int(Place::LinkToItself)
            << QList<int>{1000 + ELOOP, 1000 + ELOOP, 1000 + ELOOP, 1000 + ELOOP};
        QTest::newRow("a FIFO") << int(Place::Fifo) << QList<int>{denied, denied, denied, denied};
        QTest::newRow("a link to a FIFO")
            << int(Place::LinkToFifo) << QList<int>{denied, denied, denied, denied};
    }

    void placesThatHoldNoCardFileAreReported()
    {
        QFETCH(int, place);
        QFETCH(QList<int>, codes);

        CardFolder folder;
        // Neither a link nor a FIFO creates its parent folder, so it has to exist first.
        QVERIFY(QDir().mkpath(folder.programFolder()));
        const QString card = folder.cardPath();
        const QString elsewhere = folder.path(QStringLiteral("elsewhere"));
        switch (Place(place)) {
        case Place::LinkToFolder:
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QFile::link(elsewhere, card));
            break;
        case Place::DanglingLink:
            QVERIFY(QFile::link(elsewhere, card));
            break;
        case Place::LinkToItself:
            // The link's target is its own path, so following it never arrives anywhere and the
            // system gives ELOOP.
            QVERIFY(QFile::link(card, card));
            break;
        case Place::Fifo:
            // A plain blocking open of a FIFO waits for the other end, and nobody opens it here: a
            // store that did so would hang instead of failing.
            QCOMPARE(::mkfifo(card.toLocal8Bit().constData(), 0666), 0);
            break;
        case Place::LinkToFifo:
            QCOMPARE(::mkfifo(elsewhere.toLocal8Bit().constData(), 0666), 0);
            QVERIFY(QFile::link(elsewhere, card));
            break;
        }
        const QFileInfo before(card);

        CardStore store(folder.data());
        QList<int> got;
        // One store takes all four calls, in the order the codes column lists them.
        for (const Call& call : {Call::Open(), AddN, Call::Read("[A] 1"), Call::Delete("[A] 1")}) {
            L out;
            got << CodeOf([&] { Perform(store, call, out); });
            // A failed call must not hand over any lines, not even some of them.
            QCOMPARE(out, L{});
        }
        QCOMPARE(got, codes);

        const QFileInfo after(card);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.symLinkTarget(), before.symLinkTarget());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.exists(), before.exists());
        // The lock file is there although every call failed; nothing else may be left beside the
        // card file.
        QCOMPARE(folder.entries(),
                 QStringList({QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
    }

    // Permission bits stop nothing for root, so the store runs in a process
    // of its own that gives root up first.
    void aFileWithoutReadPermissionIsReported()
    {
        const QByteArray initial = Lines({"[A] 1", "a"});
        CardFolder folder;
        folder.write(initial);
        const QString card = folder.cardPath();
        QVERIFY(QFile::setPermissions(card, {}));
        // The folders must let the other user through to the file.
        for (const QString& path : {folder.path(QStringLiteral(".")),
                                    folder.path(QStringLiteral("olm")), folder.programFolder()})
            QVERIFY(::chmod(path.toLocal8Bit().constData(), 0755) == 0);

        for (const Call& call : {Call::Open(), AddN, Call::Read("[A] 1"), Call::Delete("[A] 1")}) {
            // A new process for each call, so add, read and delete fail on their own and not as a
            // result of an earlier opening.
            StoreProcess child;
            child.start(QStringList(QStringLiteral("--as-nobody")) +
                        StoreProcess::argumentsFor(folder, call));
            QCOMPARE(child.finish(), StoreProcess::Ending::Failed);
            QCOMPARE(child.code(), 5);
        }
        // Gives the owner access again, since the test itself may not be running as root when it
        // reads the bytes back.
        QVERIFY(QFile::setPermissions(card, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(folder.bytes(), initial);
    }

    // One line of 50 MB that starts a card, without a line end.
    void aFiftyMegabyteLine()
    {
        // The header is 52,428,801 bytes long: the [ and 50 MiB of x.
        const QByteArray huge = "[" + QByteArray(50 * 1024 * 1024, 'x');
        CardFolder folder;
        folder.write(huge);
        CardStore store(folder.data());
        L out;
        Perform(store, Call::Open(), out);
        QVERIFY(out == L{huge});
        QCOMPARE(BodiesOf(store, out), L({"", "--"}));
        // The listing is still in out and the new header joins it, hence the clear before the next
        // comparison.
        Perform(store, AddN, out);
        QVERIFY(folder.bytes() == huge + "\r\n" + Added);
        out.clear();
        Perform(store, Call::Read("[N] 9"), out);
        QCOMPARE(out, L{"n"});
        Perform(store, Call::Delete(huge), out);
        // The "n" is left from the read before; the "0" is the index of the deleted card.
        QCOMPARE(out, L({"n", "0"}));
        QCOMPARE(folder.bytes(), Added);
    }

    void aMillionTinyLines()
    {
        const MillionLines file;
        CardFolder folder;
        folder.write(file.bytes);
        CardStore store(folder.data());
        L out;
        Perform(store, Call::Open(), out);
        QCOMPARE(out, file.listed);
        QVERIFY(BodiesOf(store, out) == file.bodies);
        out.clear();
        Perform(store, Call::Delete(file.deleted), out);
        // [c4] is the fifth card listed, so the deletion hands back "4".
        QCOMPARE(out, L{QByteArray::number(file.listed.indexOf(file.deleted))});
        QVERIFY(folder.bytes() == file.withoutOne);
        // The same store adds after its own rewrite. The file now ends in a CRLF, so the new card
        // follows directly.
        Perform(store, AddN, out);
        QVERIFY(folder.bytes() == file.withoutOne + Added);
    }
};

// No GUI is needed, so the tests also run without a display. The moc include below is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
