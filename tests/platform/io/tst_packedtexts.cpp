/*
 * Checks PackedTexts, a list of byte strings, and OffsetList, a list of numbers that starts narrow
 * and can go wide. ListOf, LinesOf and ValuesOf convert between these and plain Qt lists, so a
 * table row can state whole lists before and after. Comparing whole lists also catches damage to
 * entries an edit had no business with.
 */
#include "platform/io/OffsetList.h"
#include "platform/io/PackedTexts.h"

#include <QTest>

#include <cstdint>
#include <string>

using L = QList<QByteArray>;
using Offsets = QList<qulonglong>;

namespace
{

// The length is passed along with the pointer, so a line may be empty or hold NUL bytes.
PackedTexts ListOf(const L& lines)
{
    PackedTexts headers;
    for (const QByteArray& line : lines)
        headers.append(std::string_view(line.constData(), std::size_t(line.size())));
    return headers;
}

// Each line is copied out, so the result stays as it is when the list is edited later.
L LinesOf(const PackedTexts& headers)
{
    L lines;
    for (std::size_t line = 0; line < headers.size(); ++line)
        lines << QByteArray(headers[line].data(), qsizetype(headers[line].size()));
    return lines;
}

// The values are read as the widest type, so the result looks the same whether the list is narrow
// or wide; isWide() has to be checked apart.
template <typename Narrow> Offsets ValuesOf(const OffsetList<Narrow>& offsets)
{
    Offsets values;
    for (std::size_t at = 0; at < offsets.size(); ++at)
        values << offsets[at];
    return values;
}

// Goes through the data table as an int and is cast back in the slot, so the enum needs no
// meta-type declaration.
enum class Edit { Insert, Erase };

} // namespace

class TestPackedTexts final : public QObject
{
    Q_OBJECT

private slots:
    // Each edit leaves every other header's bytes as they were.
    void editsKeepTheOtherHeaders_data()
    {
        QTest::addColumn<L>("before");
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<L>("after");

        // The lines are 5, 6 and 7 bytes long, so moving the later ones by a wrong length gives a
        // visibly different list.
        const L three{"[A] 1", "[Bb] 2", "[Ccc] 3"};
        const auto insert = int(Edit::Insert);
        const auto erase = int(Edit::Erase);
        QTest::newRow("insert first") << three << insert << 0 << QByteArray("[Z] 0")
                                      << L{"[Z] 0", "[A] 1", "[Bb] 2", "[Ccc] 3"};
        QTest::newRow("insert in the middle") << three << insert << 2 << QByteArray("[Z] 0")
                                              << L{"[A] 1", "[Bb] 2", "[Z] 0", "[Ccc] 3"};
        // An insert may name the place just past the last line, here 3, and then works as an
        // append. An erase must name a line that is there.
        QTest::newRow("insert at the end") << three << insert << 3 << QByteArray("[Z] 0")
                                           << L{"[A] 1", "[Bb] 2", "[Ccc] 3", "[Z] 0"};
        QTest::newRow("insert into nothing")
            << L{} << insert << 0 << QByteArray("[Z] 0") << L{"[Z] 0"};
        // An empty header counts as a line: the list grows from 3 to 4 although no byte is added.
        QTest::newRow("insert an empty header")
            << three << insert << 1 << QByteArray("") << L{"[A] 1", "", "[Bb] 2", "[Ccc] 3"};
        QTest::newRow("erase first")
            << three << erase << 0 << QByteArray() << L{"[Bb] 2", "[Ccc] 3"};
        QTest::newRow("erase in the middle")
            << three << erase << 1 << QByteArray() << L{"[A] 1", "[Ccc] 3"};
        QTest::newRow("erase last") << three << erase << 2 << QByteArray() << L{"[A] 1", "[Bb] 2"};
        QTest::newRow("erase the only one") << L{"[A] 1"} << erase << 0 << QByteArray() << L{};
        // Taking out an empty line moves no bytes but must still drop one entry, and not one of
        // its neighbours.
        QTest::newRow("erase an empty header")
            << L{"[A] 1", "", "[B] 2"} << erase << 1 << QByteArray() << L{"[A] 1", "[B] 2"};
    }

    void editsKeepTheOtherHeaders()
    {
        QFETCH(L, before);
        QFETCH(int, edit);
        QFETCH(int, line);
        QFETCH(QByteArray, header);
        QFETCH(L, after);

        PackedTexts headers = ListOf(before);
        if (Edit(edit) == Edit::Insert)
            headers.insert(std::size_t(line), header.toStdString());
        else
            headers.erase(std::size_t(line));
        QCOMPARE(LinesOf(headers), after);
    }

    void appendingAListTakesAllItsLines_data()
    {
        QTest::addColumn<L>("first");
        QTest::addColumn<L>("second");

        QTest::newRow("to nothing") << L{} << L{"[A] 1", "[B] 2"};
        // The first list ends with an empty line, which must survive at the seam: the result has
        // four lines, not three.
        QTest::newRow("to a list") << L{"[A] 1", ""} << L{"[B] 2", "[Cc] 3"};
        QTest::newRow("nothing") << L{"[A] 1"} << L{};
    }

    void appendingAListTakesAllItsLines()
    {
        QFETCH(L, first);
        QFETCH(L, second);

        PackedTexts headers = ListOf(first);
        // The appended list is a temporary that is gone after this statement, so the bytes must
        // have been copied by then.
        headers.append(ListOf(second));
        QCOMPARE(LinesOf(headers), first + second);
    }

    void findGivesTheFirstEqualLine_data()
    {
        QTest::addColumn<QByteArray>("sought");
        QTest::addColumn<int>("line");

        QTest::newRow("first of two equal") << QByteArray("[A] 1") << 1;
        QTest::newRow("compared byte for byte") << QByteArray("[a] 1") << 0;
        QTest::newRow("not a prefix") << QByteArray("[A]") << 4;
        QTest::newRow("empty") << QByteArray("") << 3;
    }

    void findGivesTheFirstEqualLine()
    {
        QFETCH(QByteArray, sought);
        QFETCH(int, line);
        const PackedTexts headers = ListOf({"[a] 1", "[A] 1", "[A] 1", ""});
        QCOMPARE(headers.find(sought.toStdString()), std::size_t(line));
    }

    // With one-byte offsets standing in for four-byte ones, the list goes
    // to eight bytes exactly when an offset no longer fits, and keeps every
    // value on the way.
    void offsetsWidenOnlyWhenOneNoLongerFits_data()
    {
        // Each row pushes its values, then adds delta to every value from index shiftFrom on. The
        // rows with a delta of 0 test pushing alone.
        QTest::addColumn<Offsets>("pushed");
        QTest::addColumn<int>("shiftFrom");
        QTest::addColumn<int>("delta");
        QTest::addColumn<Offsets>("expected");
        QTest::addColumn<bool>("wide");

        QTest::newRow("all fit") << Offsets{0, 100, 255} << 0 << 0 << Offsets{0, 100, 255} << false;
        QTest::newRow("one pushed past")
            << Offsets{0, 100, 256} << 0 << 0 << Offsets{0, 100, 256} << true;
        QTest::newRow("the first is past") << Offsets{300} << 0 << 0 << Offsets{300} << true;
        // Index 0 stays, 100 becomes 156 and still fits, and 200 becomes 256, one more than a byte
        // holds. That single value makes the whole list wide.
        QTest::newRow("shifted past")
            << Offsets{0, 100, 200} << 1 << 56 << Offsets{0, 156, 256} << true;
        // The greatest value a byte holds is 255, so 200 plus 55 must not widen the list.
        QTest::newRow("shifted up to the limit")
            << Offsets{0, 100, 200} << 2 << 55 << Offsets{0, 100, 255} << false;
        QTest::newRow("shifted down")
            << Offsets{0, 100, 200} << 1 << -50 << Offsets{0, 50, 150} << false;
        // The index equals the size, so nothing is shifted, and the 300 that the last value would
        // have become must not widen the list either.
        QTest::newRow("shifted from past the last")
            << Offsets{0, 200} << 2 << 100 << Offsets{0, 200} << false;
    }

    void offsetsWidenOnlyWhenOneNoLongerFits()
    {
        QFETCH(Offsets, pushed);
        QFETCH(int, shiftFrom);
        QFETCH(int, delta);
        QFETCH(Offsets, expected);
        QFETCH(bool, wide);

        OffsetList<std::uint8_t> offsets;
        for (const qulonglong offset : pushed)
            offsets.push_back(offset);
        offsets.shift(std::size_t(shiftFrom), delta);
        QCOMPARE(ValuesOf(offsets), expected);
        QCOMPARE(offsets.isWide(), wide);
    }

    // Pushing 400 widens the list. Once it is erased the rest would fit in a byte again, yet the
    // list does not go back.
    void wideOffsetsStayWideThroughEdits()
    {
        OffsetList<std::uint8_t> offsets;
        for (const qulonglong offset : {0, 10, 400})
            offsets.push_back(offset);
        offsets.erase(2);
        offsets.insert(1, 5);
        // The extra parentheses keep the macro from taking the commas between the braces for its
        // own.
        QCOMPARE(ValuesOf(offsets), (Offsets{0, 5, 10}));
        QVERIFY(offsets.isWide());
    }
};

QTEST_GUILESS_MAIN(TestPackedTexts)
#include "tst_packedtexts.moc"
