/*
 * Runs the card merge and the reminder merge on bytes held in memory and compares the result byte
 * for byte, along with the counts it reports. Each row gives a base, this computer's file ("here")
 * and the other computer's copy ("there"), then the bytes and counts expected. The data methods
 * build the rows as byte arrays, and the test methods fetch one row at a time and pass views of it
 * to the merge. A marker value in the base column stands for a merge that has no base.
 */
#include "store/merge/ReminderMerge.h"
#include "store/merge/ThreeWayMerge.h"

#include <QTest>

#include <optional>
#include <string_view>

namespace
{

// No base: the first merge on a computer.
const QByteArray NoBase("<none>");

// The view borrows the array's bytes, so the array must outlive it. The size is passed along, so a
// zero byte would not cut the text short.
std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// Only the marker's exact bytes mean no base. An empty array becomes an empty base, which is a
// different case: everything in the file and the copy is then new since the base. The view points
// into the argument, so pass a named array, not a temporary.
std::optional<std::string_view> BaseOf(const QByteArray& base)
{
    if (base == NoBase)
        return std::nullopt;
    return View(base);
}

// Three cards the rows build on.
const QByteArray A("[a] 1\r\nAlpha\r\n");
const QByteArray B("[b] 2\r\nBeta\r\n");
const QByteArray C("[c] 3\r\nGamma\r\n");
// A line before the first card, belonging to none. It shows in the merged bytes but never in the
// counts.
const QByteArray Filler(" \r\n");

} // namespace

class ThreeWayMergeTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, then the test slot runs once for each row.
    void mergesCards_data();
    void mergesCards();
    void mergesReminderLines_data();
    void mergesReminderLines();
};

void ThreeWayMergeTest::mergesCards_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<QByteArray>("merged");
    // The counts tell what the merge did to the file here, not how the sides differ from the base.
    // A change made only here counts as 0.
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("removed");

    const QByteArray start = Filler + A + B;
    const QByteArray newB("[b] 2\r\nBeta, changed there\r\n");
    const QByteArray myB("[b] 2\r\nBeta, changed here\r\n");
    const QByteArray D("[d] 4\r\nDelta\r\n");

    QTest::newRow("nothing changed") << start << start << start << start << 0 << 0 << 0;
    QTest::newRow("added there") << start << start << start + C << start + C << 1 << 0 << 0;
    QTest::newRow("added on both sides, theirs after mine")
        << start << start + D << start + C + QByteArray("[e] 5\r\n") << start + D + C + "[e] 5\r\n"
        << 2 << 0 << 0;
    // New cards go to the end in the order the copy has them, not to their places there: C stood
    // before A in the copy, yet the result is A, B, C, D.
    QTest::newRow("added there in its own order among its cards")
        << start << start << Filler + C + A + D + B << start + C + D << 2 << 0 << 0;
    QTest::newRow("deleted there") << start << start << Filler + A << Filler + A << 0 << 0 << 1;
    QTest::newRow("deleted there, changed here")
        << start << Filler + A + myB << Filler + A << Filler + A + myB << 0 << 0 << 0;
    QTest::newRow("deleted here, unchanged there")
        << start << Filler + A << start << Filler + A << 0 << 0 << 0;
    // A change outweighs a deletion, whichever side made it. Here the card comes back, and since
    // the file no longer had it, it counts as added, not changed.
    QTest::newRow("deleted here, changed there")
        << start << Filler + A << Filler + A + newB << Filler + A + newB << 1 << 0 << 0;
    QTest::newRow("deleted on both sides")
        << start << Filler + B << Filler + B << Filler + B << 0 << 0 << 0;
    QTest::newRow("changed there, in place")
        << start + C << start + C << Filler + A + newB + C << Filler + A + newB + C << 0 << 1 << 0;
    QTest::newRow("changed here only")
        << start + C << Filler + A + myB + C << start + C << Filler + A + myB + C << 0 << 0 << 0;
    // Neither text is lost: the file's version stays first and the copy's follows under the same
    // header, before C. The pair counts as one change, not as an addition.
    QTest::newRow("changed on both sides: twin right after")
        << start + C << Filler + A + myB + C << Filler + A + newB + C << Filler + A + myB + newB + C
        << 0 << 1 << 0;
    QTest::newRow("changed alike on both sides")
        << start << Filler + A + myB << Filler + A + myB << Filler + A + myB << 0 << 0 << 0;
    QTest::newRow("body emptied there") << start << start << Filler + A + "[b] 2\r\n"
                                        << Filler + A + "[b] 2\r\n"
                                        << 0 << 1 << 0;
    // Without a base, B's absence from the copy can't be told from a deletion, so B stays.
    QTest::newRow("no base: union")
        << NoBase << start << Filler + A + C << start + C << 1 << 0 << 0;
    QTest::newRow("no base: a card both hold, told apart, becomes twins")
        << NoBase << start << Filler + A + newB << start + newB << 0 << 1 << 0;
    QTest::newRow("no base, new file holding the filler line")
        << NoBase << Filler << Filler + A << Filler + A << 1 << 0 << 0;
    // The file's own empty line survives and A is not counted as changed, though the copy's bytes
    // for A differ. Only D counts.
    QTest::newRow("filler and empty lines the copy's rewrite dropped are no change")
        << start + C << Filler + A + "\r\n" + B + C << A + B + C + D
        << Filler + A + "\r\n" + B + C + D << 1 << 0 << 0;
    QTest::newRow("a twin's second changed there")
        << start + B << start + B << start + newB << start + newB << 0 << 1 << 0;
    // The copy's first twin stands where the file's second is looked for.
    const QByteArray twinY("[a] 1\r\nthe second twin\r\n");
    // Twins share a header, so the body has to tell them apart: the copy's A matches the file's
    // first twin, which leaves twinY as the one deleted. Pairing by place alone would drop the
    // wrong text.
    QTest::newRow("a twin deleted there after a card moved before it")
        << Filler + A + B + twinY << Filler + A + B + twinY << Filler + B + A << Filler + A + B << 0
        << 0 << 1;
    // The copy's second twin stands where the file's first is looked for.
    const QByteArray newTwinY("[a] 1\r\nthe second twin, changed there\r\n");
    QTest::newRow("a twin changed there after a card moved here")
        << Filler + A + B + twinY << Filler + B + A + twinY << Filler + A + B + newTwinY
        << Filler + B + A + newTwinY << 0 << 1 << 0;
    // The base's first twin goes with the file's first, met the same in both.
    QTest::newRow("twins with bodies of their own, the second changed there")
        << Filler + A + twinY << Filler + A + twinY << Filler + A + newTwinY
        << Filler + A + newTwinY << 0 << 1 << 0;
    // The base's first twin is the copy's first one's, though the file has none.
    const QByteArray newA("[a] 1\r\nAlpha, changed there\r\n");
    // The copy's twinY is as in the base, so its deletion here stands. Only the changed first twin
    // returns, at the end, as one card added.
    QTest::newRow("twins deleted here, the first changed there")
        << Filler + A + twinY + B << Filler + B << Filler + newA + twinY + B << Filler + B + newA
        << 1 << 0 << 0;
    // Bytes such as 0xff 0xfe are not valid UTF-8, so a merge that decoded the text on its way
    // would not give them back unchanged.
    QTest::newRow("windows-1252 bytes kept")
        << Filler + "[\xe9] 1\r\ncaf\xe9\r\n"
        << Filler + "[\xe9] 1\r\ncaf\xe9\r\n"
        << Filler + "[\xe9] 1\r\n\x80 \xff\xfe\r\n" + "[\x9c] 2\r\n\xa0\r\n"
        << Filler + "[\xe9] 1\r\n\x80 \xff\xfe\r\n" + "[\x9c] 2\r\n\xa0\r\n"
        << 1 << 1 << 0;
    // A CR LF is put in before C, or its header would run on from the last line as "Beta[c] 3".
    // The missing line end alone is no change to B.
    QTest::newRow("file ending without CR LF")
        << start << Filler + A + "[b] 2\r\nBeta" << start + C
        << Filler + A + "[b] 2\r\nBeta\r\n" + C << 1 << 0 << 0;
    QTest::newRow("copy ending without CR LF")
        << start << start << start + "[c] 3\r\nGamma" << start + "[c] 3\r\nGamma" << 1 << 0 << 0;
    QTest::newRow("copy ending mid-line where the file's line goes on")
        << start << Filler + A + "[b] 2\r\nBeta[d] 4\r\n"
        << Filler + A + "[b] 2\r\nBeta" << Filler + A + "[b] 2\r\nBeta[d] 4\r\n"
        << 0 << 0 << 0;
    // The header gains a CR LF before the body, which would otherwise become part of the header
    // line.
    QTest::newRow("header without CR LF takes a body")
        << Filler + A + "[b] 2" << Filler + A + "[b] 2" << Filler + A + newB
        << Filler + A + "[b] 2\r\n" + "Beta, changed there\r\n"
        << 0 << 1 << 0;
    // A lone CR ends the header as CR LF would, so B counts as unchanged here and takes the new
    // body without a twin.
    QTest::newRow("header's own line end kept, body taken")
        << start << Filler + A + "[b] 2\rBeta\r\n"
        << Filler + A + newB << Filler + A + "[b] 2\rBeta, changed there\r\n"
        << 0 << 1 << 0;
    // Joined directly, the file's last CR and the copy's leading LF would form one line end, and
    // "[x] not listed" would then start a line and read as a header. Completing the CR to CR LF
    // first keeps the LF at the start of its own line.
    QTest::newRow("a lone CR does not swallow an LF that starts a line")
        << Filler + A << Filler + "[a] 1\r\nAlpha\r" << Filler + A + "\n[x] not listed\r\n"
        << Filler + "[a] 1\r\nAlpha\r\n\n[x] not listed\r\n"
        << 0 << 0 << 0;
    // C goes in before the Ctrl-Z, as it would be hidden behind it. The copy's hidden text is not
    // taken over.
    QTest::newRow("text hidden by a Ctrl-Z stays hidden after it")
        << start << start + "\x1a[h] hidden\r\n"
        << start + C + "\x1a[z] hidden there\r\n"
        << start + C + "\x1a[h] hidden\r\n"
        << 1 << 0 << 0;
    QTest::newRow("lines before the first card changed there")
        << start << start << "Written by hand\r\n" + A + B << "Written by hand\r\n" + A + B << 0
        << 0 << 0;
    // Both versions stay, the file's first, and no count shows it, since the counts are of cards.
    QTest::newRow("lines before the first card changed on both sides")
        << start << "Mine\r\n" + A + B << "Theirs\r\n" + A + B << "Mine\r\nTheirs\r\n" + A + B << 0
        << 0 << 0;
    QTest::newRow("no base: the copy's lines before its first card stay out")
        << NoBase << start << "Secret\r\n" + A + C << start + C << 1 << 0 << 0;
    // Both cards are unchanged here and missing there, so both go, and the count is 2. The copy's
    // text is left out and the file's own first line stays.
    QTest::newRow("a copy with no card at all never becomes the first lines")
        << start << start << QByteArray("-----BEGIN KEY-----\r\nsecret\r\n") << Filler << 0 << 0
        << 2;
    // The line is taken over but counted neither as a card nor as a change to B, whose body it
    // would otherwise extend.
    QTest::newRow("a line with a bracket inside starts a piece")
        << start << start << start + "see x[y]\r\nmore\r\n"
        << start + "see x[y]\r\nmore\r\n"
        << 0 << 0 << 0;
    QTest::newRow("empty copy deletes what did not change")
        << start << Filler + A + myB << QByteArray() << Filler + myB << 0 << 0 << 1;
}

void ThreeWayMergeTest::mergesCards()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, copy);
    QFETCH(QByteArray, merged);
    QFETCH(int, added);
    QFETCH(int, changed);
    QFETCH(int, removed);
    // The views point into the fetched locals, which live until the end of the method.
    const Merged result = MergeCardFiles(BaseOf(base), View(file), View(copy));
    QCOMPARE(QByteArray::fromStdString(result.bytes), merged);
    QCOMPARE(int(result.counts.added), added);
    QCOMPARE(int(result.counts.changed), changed);
    QCOMPARE(int(result.counts.removed), removed);
}

void ThreeWayMergeTest::mergesReminderLines_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<int>("reminders");

    // A reminder line is a time, a tab and the card's header. A repeating one has its rule and a
    // tab before the next time.
    const QByteArray one("2024-05-01T08:00:00Z\t[a] 1\r\n");
    const QByteArray oneLater("2024-05-09T08:00:00Z\t[a] 1\r\n");
    const QByteArray oneSooner("2024-04-20T08:00:00Z\t[a] 1\r\n");
    const QByteArray two("2024-05-02T08:00:00Z\t[b] 2\r\n");
    const QByteArray moved("2024-06-02T08:00:00Z\t[b] 2\r\n");
    const QByteArray three("2024-05-03T08:00:00Z\t[c] 3\r\n");
    const QByteArray daily("R/2024-05-02T09:00:00/P1D\t2024-05-03T07:00:00Z\t[d] 4\r\n");
    const QByteArray dailyOn("R/2024-05-02T09:00:00/P1D\t2024-05-04T07:00:00Z\t[d] 4\r\n");
    const QByteArray dailyOnAgain("R/2024-05-02T09:00:00/P1D\t2024-05-05T07:00:00Z\t[d] 4\r\n");
    const QByteArray weekly("R/2024-05-02T09:00:00/P1W\t2024-05-09T07:00:00Z\t[d] 4\r\n");
    const QByteArray gone("2024-05-09T08:00:00Z\t[gone] 9\r\n");
    const QByteArray damaged("2024-13-45T99:00:00Z\t[e] 5\r\n");
    const QByteArray likeAHeader("[a] 1\r\n");

    QTest::newRow("nothing changed") << one + two << one + two << one + two << one + two << 0;
    QTest::newRow("set there") << one << one << one + three << one + three << 1;
    QTest::newRow("set here") << one << one + two << one << one + two << 0;
    QTest::newRow("set on both sides, on different cards")
        << one << one + two << one + three << one + two + three << 1;
    // The copy's order is not taken over: the new time replaces the line where the file has it.
    QTest::newRow("moved there, in place")
        << one + two << one + two << moved + one << one + moved << 1;
    QTest::newRow("moved here") << one + two << one + moved << one + two << one + moved << 0;
    QTest::newRow("removed there") << one + two << one + two << two << two << 1;
    QTest::newRow("removed here") << one + two << two << one + two << two << 0;
    QTest::newRow("removed on both sides") << one + two << two << two << two << 0;
    // When both sides moved a single reminder, the earlier time wins: 20 April there against 9 May
    // here. The next row swaps the sides, so the file is left alone and the count is 0.
    QTest::newRow("set on both sides: the sooner there wins")
        << one << oneLater << oneSooner << oneSooner << 1;
    QTest::newRow("set on both sides: the sooner here stays")
        << one << oneSooner << oneLater << oneSooner << 0;
    QTest::newRow("set on both sides with no base: the sooner wins")
        << NoBase << oneLater + two << one << one + two << 1;
    QTest::newRow("removed here, moved there: kept as moved")
        << one + two << two << oneLater + two << two + oneLater << 1;
    QTest::newRow("moved here, removed there: kept as moved")
        << one + two << oneLater + two << two << oneLater + two << 0;
    // The opposite of single reminders: under the same rule the later next time wins, 5 May over 4
    // May, as that side is further along. The earlier one would bring back a time already told
    // there.
    QTest::newRow("repeating told on both sides: the later next time there")
        << daily << dailyOn << dailyOnAgain << dailyOnAgain << 1;
    QTest::newRow("repeating told on both sides: the later next time here")
        << daily << dailyOnAgain << dailyOn << dailyOnAgain << 0;
    // With different rules the next times don't measure the same progress, so the earlier wins
    // again: 5 May over 9 May.
    QTest::newRow("repeating told here, its rule changed there: the sooner")
        << daily << dailyOnAgain << weekly << dailyOnAgain << 0;
    QTest::newRow("repeating told there")
        << daily + one << daily + one << one + dailyOn << dailyOn + one << 1;
    QTest::newRow("set alike on both sides: not doubled") << NoBase << one << one << one << 0;
    QTest::newRow("set alike on both sides since the base: not doubled")
        << two << two + one << one + two << two + one << 0;
    // The merge is given reminder files only, so it can't know whether a card still exists and
    // keeps the line either way.
    QTest::newRow("a card that is gone keeps the line set there")
        << one << one << one + gone << one + gone << 1;
    QTest::newRow("a card that is gone keeps the line here")
        << one << one + gone << one << one + gone << 0;
    QTest::newRow("a damaged line here stays") << one << one + damaged << one << one + damaged << 0;
    QTest::newRow("a damaged line there is added")
        << one << one << damaged + one << one + damaged << 1;
    QTest::newRow("a damaged line both hold is not doubled")
        << NoBase << damaged + one << one + damaged << damaged + one << 0;
    QTest::newRow("a damaged line removed there goes")
        << one + damaged << one + damaged << one << one << 1;
    // The base is empty, not absent. Were the file's line taken as card [a] 1's reminder, it would
    // compete with the copy's line; instead both stay.
    QTest::newRow("a line that reads like a header is no card's reminder")
        << QByteArray() << likeAHeader << one << likeAHeader + one << 1;
    QTest::newRow("line ends kept as each file has them")
        << one << QByteArray("2024-05-01T08:00:00Z\t[a] 1\r")
        << one + "2024-05-03T08:00:00Z\t[c] 3\r"
        << QByteArray("2024-05-01T08:00:00Z\t[a] 1\r2024-05-03T08:00:00Z\t[c] 3\r") << 1;
    QTest::newRow("last line without CR LF")
        << one << QByteArray("2024-05-01T08:00:00Z\t[a] 1") << one + three
        << "2024-05-01T08:00:00Z\t[a] 1\r\n" + three << 1;
    // A hex escape runs on through every hex digit after it, so the text right after \x1a must not
    // start with a digit or a letter from a to f.
    QTest::newRow("text hidden by a Ctrl-Z stays hidden after it") << one << one + "\x1ahidden\r\n"
                                                                   << one + three + "\x1athere\r\n"
                                                                   << one + three + "\x1ahidden\r\n"
                                                                   << 1;
    // Lines of one card are paired by their order: the first matches the first, and the second
    // moves from 9 May to 20 April. They are not sorted by time afterwards.
    QTest::newRow("a card's second line set against the other's second")
        << one + oneLater << one + oneLater << one + oneSooner << one + oneSooner << 1;
}

void ThreeWayMergeTest::mergesReminderLines()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, copy);
    QFETCH(QByteArray, merged);
    QFETCH(int, reminders);
    const Merged result = MergeReminderFiles(BaseOf(base), View(file), View(copy));
    QCOMPARE(QByteArray::fromStdString(result.bytes), merged);
    // The rows give one number for all three counts, so they don't tell an added line from a
    // changed or removed one.
    QCOMPARE(int(result.counts.added + result.counts.changed + result.counts.removed), reminders);
}

QTEST_APPLESS_MAIN(ThreeWayMergeTest)
#include "tst_threewaymerge.moc"
