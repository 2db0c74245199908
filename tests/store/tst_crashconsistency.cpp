/*
 * Runs card store routines in a child process, ends that process partway, and checks that the next
 * start finds the card file either as it was or fully changed. One data table of a deletion, a
 * save and two additions feeds two tests: one ends the child at chosen file calls, the other sends
 * SIGKILL after random delays. Both first measure an undisturbed run to learn which calls belong
 * to the routine and how long it takes, then write the old file afresh for each kill. A third test
 * needs no child: it plants a leftover note beside a small card file and checks what opening the
 * store cuts back.
 */
#include "store/CardStore.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/store/CardFolder.h"
#include "tests/store/StoreProcess.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <thread>
#include <utility>

using L = QList<QByteArray>;

namespace
{

// Tens of thousands of cards: a rewrite takes many reads and writes of the
// file layer's buffer, so kills land all over it.
constexpr int Cards = 20000;
// Kill points per routine, spread evenly when it makes more file calls.
constexpr long MostKillPoints = 150;
// Per data row: with the four rows of the table this starts 80 child processes to be killed,
// besides the measuring runs.
constexpr int RandomKills = 20;
// The card a deletion removes or a save changes.
constexpr int TargetCard = Cards / 2;
// The lines come to 157,890 bytes with their line ends, so the length of the note, not the number
// of cards, is what splits the addition over several writes.
constexpr int LongNoteLines = 3000;

struct Card {
    QByteArray header;
    L body;
};

// The running number makes each header unique, so a deletion or save that names a header can mean
// one card only. The whole file comes to about 1.3 MB.
QList<Card> ManyCards()
{
    QList<Card> cards;
    cards.reserve(Cards);
    for (int i = 0; i < Cards; ++i)
        cards.append({QByteArray("[card") + QByteArray::number(i) + "] 2024/05/14",
                      {"Call about the car " + QByteArray::number(i), "Bring the papers"}});
    return cards;
}

// Builds the expected file without the store's help. The filler is the line holding one space at
// the top of the file; the expected results keep it through a save or an addition and drop it
// after a deletion.
QByteArray BytesOf(const QList<Card>& cards, bool withFiller)
{
    QByteArray bytes = withFiller ? " \r\n" : "";
    for (const Card& card : cards) {
        bytes += card.header + "\r\n";
        for (const QByteArray& line : card.body)
            bytes += line + "\r\n";
    }
    return bytes;
}

L HeadersOf(const QList<Card>& cards)
{
    L headers;
    for (const Card& card : cards)
        headers << card.header;
    return headers;
}

// A note too long for one write of the file layer's buffer.
L LongNote()
{
    L note;
    for (int i = 0; i < LongNoteLines; ++i)
        note << "line " + QByteArray::number(i) + " of a note that runs past the write buffer";
    return note;
}

// Gives sizes only, since the contents are far too long for a test log.
QByteArray Describe(const QByteArray& left, const QByteArray& before, const QByteArray& after)
{
    return "the card file holds " + QByteArray::number(left.size()) + " bytes, neither the " +
           QByteArray::number(before.size()) + " from before nor the " +
           QByteArray::number(after.size()) + " after";
}

} // namespace

class TestCrashConsistency final : public QObject
{
    Q_OBJECT

private:
    // The counters add up over all data rows, because QTest runs every test on the same object;
    // cleanupTestCase prints them once at the end.
    long seamKills_ = 0;
    long signalKills_ = 0;
    long signalKillsMidway_ = 0;

    // Kept out of the private slots, or QTest would run it as a test of its own. Both kill tests
    // call it from their data functions, so they cover the same routines.
    void rows()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<L>("listedBefore");
        QTest::addColumn<L>("listedAfter");

        const QList<Card> cards = ManyCards();
        const QByteArray before = BytesOf(cards, true);
        const L listed = HeadersOf(cards);

        QList<Card> remaining = cards;
        remaining.removeAt(TargetCard);
        QTest::newRow("delete a card in the middle")
            << Call::Delete(cards[TargetCard].header) << before << BytesOf(remaining, false)
            << listed << HeadersOf(remaining);

        // Only the body changes, so the headers listed before and after are the same and the bytes
        // alone show whether the save took place.
        QList<Card> saved = cards;
        saved[TargetCard].body = {"Changed", "in place"};
        QTest::newRow("save a card in the middle")
            << Call::Save(TargetCard, cards[TargetCard].header, saved[TargetCard].body) << before
            << BytesOf(saved, true) << listed << listed;

        struct Added {
            const char* name;
            QByteArray id;
            L note;
        };
        for (const Added& added :
             {Added{"add a short card", "Fresh", {"Call back", "about it"}},
              Added{"add a card longer than the buffer", "Long", LongNote()}}) {
            // Must match the header the store builds from the id and date handed to Call::Add,
            // here "[Fresh] 2024/06/01", as the expected bytes and list both use it.
            const QByteArray header = "[" + added.id + "] 2024/06/01";
            QTest::newRow(added.name)
                << Call::Add(added.id, "2024/06/01", added.note) << before
                << before + BytesOf({{header, added.note}}, false) << listed << listed + L{header};
        }
    }

    // The next start finds the file whole and lists what it holds, leaves
    // nothing beside it, and gets the routine through when it had not.
    void checkTheNextStart(const CardFolder& folder, const Call& call)
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(L, listedBefore);
        QFETCH(L, listedAfter);

        // Opening comes before the bytes are read, so whatever the store repairs at its start is
        // already done when the file is judged.
        CardStore store(folder.data());
        L listed;
        Perform(store, Call::Open(), listed);
        const QByteArray left = folder.bytes();
        const bool untouched = left == before;
        // QFAIL leaves only this helper, so callers must ask QTest::currentTestFailed() before
        // they go on.
        if (!untouched && left != after)
            QFAIL(Describe(left, before, after).constData());
        QCOMPARE(listed, untouched ? listedBefore : listedAfter);
        QCOMPARE(folder.entries(),
                 QStringList({QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
        // The routine is run again only on the old file. Where it had already taken effect, a
        // second addition would append the card twice.
        if (untouched) {
            L out;
            Perform(store, call, out);
            QCOMPARE(folder.bytes(), after);
        }
    }

    // The routine's file calls and its time, from a run that nothing stops.
    struct Routine {
        // Both ends count from the start of the child process and belong to the routine. If 12
        // calls were made by the time the child was ready and 30 by its end, the range is 13 to
        // 30.
        long firstCall = 0;
        long lastCall = 0;
        std::chrono::microseconds time{};
    };

    // Hands its result back through a reference because the QTest macros return without a value.
    // The file is left changed, so callers write the old bytes again before each kill.
    void measure(const CardFolder& folder, const Call& call, Routine& routine)
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        folder.write(before);
        StoreProcess child;
        child.start(StoreProcess::argumentsFor(folder, call));
        QVERIFY(child.waitUntilReady());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(child.finish(), StoreProcess::Ending::Done);
        routine.time = std::chrono::microseconds(timer.nsecsElapsed() / 1000);
        QCOMPARE(folder.bytes(), after);
        routine.firstCall = child.callsWhenReady() + 1;
        routine.lastCall = child.callsWhenDone();
        // An empty range would let the loop over the calls pass without a single kill.
        QVERIFY(routine.lastCall >= routine.firstCall);
    }

private slots:
    void cleanupTestCase()
    {
        qInfo("kill points: %ld through the fault seam, %ld by SIGKILL (%ld of them mid-routine)",
              seamKills_, signalKills_, signalKillsMidway_);
    }

    // What a killed addition leaves beside the card file: the lengths before
    // and with the card, and the card's checksum. Only a file that stops
    // short of the card's end, or whose card bytes differ, is cut back; the
    // note goes in every case. Notes are read as every build wrote them:
    // the lengths alone, then with the card's CRC-32C, now with its XXH3.
    void aNoteLeftByAKilledAddCutsOnlyAHalfCard_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("note");
        QTest::addColumn<QByteArray>("kept");

        const QByteArray old = Lines({" ", "[A] 1", "a"});
        const QByteArray card = Lines({"[B] 2", "b1", "b2"});
        // The old file is 13 bytes and the card 15, so the note starts with "13 28". A cut goes
        // back to 13.
        const QByteArray lengths =
            QByteArray::number(old.size()) + " " + QByteArray::number(old.size() + card.size());
        QByteArray otherCard = card;
        // Same length, one byte different: only the checksum can tell this card from the right
        // one.
        otherCard[1] = 'C';
        // Written out as the notes hold them, so that a build which stops
        // reading either form fails here.
        const std::pair<const char*, QByteArray> checkedNotes[] = {
            {"XXH3", lengths + " xxh3:5818a97fb5c6c57c\r\n"},
            {"CRC-32C", lengths + " d6e289b6\r\n"},
        };
        for (const auto& [kind, note] : checkedNotes) {
            // Nine bytes are the header line and "b1" without its line end.
            QTest::addRow("%s, half a card", kind) << old + card.left(9) << note << old;
            QTest::addRow("%s, the header only", kind) << old + card.left(7) << note << old;
            QTest::addRow("%s, nothing of the card", kind) << old << note << old;
            // The length is right but the data never arrived, so a check of the length alone would
            // take this for a whole card.
            QTest::addRow("%s, the card's length in NUL bytes", kind)
                << old + QByteArray(card.size(), '\0') << note << old;
            QTest::addRow("%s, other bytes of the card's length", kind)
                << old + otherCard << note << old;
            QTest::addRow("%s, the whole card", kind) << old + card << note << old + card;
            // The card the note describes is whole, so what follows it stays too.
            QTest::addRow("%s, more than the card", kind)
                << old + card + card << note << old + card + card;
            // The file is already below the length to cut back to; setting it to 13 would make it
            // longer.
            QTest::addRow("%s, shorter than before", kind) << old.left(5) << note << old.left(5);
        }
        // The same half card as in the first rows, but a note that can't be read gives no length
        // to trust, so the file stays as it is.
        QTest::newRow("a note that is no note")
            << old + card.left(9) << QByteArray("x y\r\n") << old + card.left(9);
        QTest::newRow("an empty note")
            << old + card.left(9) << QByteArray("") << old + card.left(9);
        // This must not pass for the older form with lengths alone, which would cut the half card
        // off.
        QTest::newRow("a mark without its hash") << old + card.left(9) << lengths + " xxh3:\r\n"
                                                 << old + card.left(9);
        QTest::newRow("lengths alone, half a card") << old + card.left(9) << lengths + "\r\n"
                                                    << old;
        // Without a checksum the length decides, and 28 bytes count as a whole card whatever they
        // hold.
        QTest::newRow("lengths alone, the card's length") << old + otherCard << lengths + "\r\n"
                                                          << old + otherCard;
    }

    void aNoteLeftByAKilledAddCutsOnlyAHalfCard()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, note);
        QFETCH(QByteArray, kept);
        CardFolder folder;
        folder.write(file);
        WriteFileBytes(folder.programFolder() + QStringLiteral("/.cards.txt.add"), note);

        // Called for what opening the store does with the note; the list itself is not needed.
        folder.listedCards();
        QCOMPARE(folder.bytes(), kept);
        QCOMPARE(folder.entries(),
                 QStringList({QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
    }

    void aKillAtAnyFileCallLeavesTheOldOrTheNewFile_data() { rows(); }

    // The process ends on the spot at its N-th file call, for N spread over
    // the whole routine.
    void aKillAtAnyFileCallLeavesTheOldOrTheNewFile()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, before);
        CardFolder folder;
        Routine routine;
        measure(folder, call, routine);
        if (QTest::currentTestFailed())
            return;

        const long calls = routine.lastCall - routine.firstCall + 1;
        // With 1500 calls the step is 10, which gives 150 kill points. With 40 calls the division
        // gives 0, and the loop would never move on without the lower bound of 1.
        const long step = std::max(1L, calls / MostKillPoints);
        for (long n = routine.firstCall; n <= routine.lastCall; n += step) {
            folder.write(before);
            StoreProcess child;
            child.setFault("exit:" + QByteArray::number(n));
            child.start(StoreProcess::argumentsFor(folder, call));
            // Call n must be reached in every run, so the routine has to make the same calls as in
            // the measured one; a child that got through would end as Done and fail here.
            QCOMPARE(child.finish(), StoreProcess::Ending::SeamExit);
            ++seamKills_;
            checkTheNextStart(folder, call);
            if (QTest::currentTestFailed()) {
                qWarning("killed at file call %ld of %ld..%ld", n, routine.firstCall,
                         routine.lastCall);
                return;
            }
        }
    }

    void aKillAtAnyMomentLeavesTheOldOrTheNewFile_data() { rows(); }

    // SIGKILL at random moments between the file's opening and a little
    // past the time the routine takes.
    void aKillAtAnyMomentLeavesTheOldOrTheNewFile()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, before);
        CardFolder folder;
        Routine routine;
        measure(folder, call, routine);
        if (QTest::currentTestFailed())
            return;

        // Printed when a check fails, so the same delays can be drawn again, though where in the
        // routine a delay lands still varies from run to run.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        // A routine of 8000 us gives 10001, and as the bound itself is never drawn, delays run
        // from 0 to 10000 us. The added 1 keeps the bound above zero for a time measured as 0.
        const auto latest = static_cast<quint64>(routine.time.count()) * 5 / 4 + 1;
        for (int kill = 0; kill < RandomKills; ++kill) {
            folder.write(before);
            StoreProcess child;
            child.start(StoreProcess::argumentsFor(folder, call));
            QVERIFY(child.waitUntilReady());
            const auto delay = std::chrono::microseconds(random.bounded(latest));
            std::this_thread::sleep_for(delay);
            child.kill();
            const StoreProcess::Ending ending = child.finish();
            // Delays may outlast the routine, so a child that finished before the signal is no
            // failure; it is just not counted as killed midway.
            QVERIFY(ending == StoreProcess::Ending::Killed || ending == StoreProcess::Ending::Done);
            ++signalKills_;
            signalKillsMidway_ += ending == StoreProcess::Ending::Killed ? 1 : 0;
            checkTheNextStart(folder, call);
            if (QTest::currentTestFailed()) {
                qWarning("killed %lld us into the routine (seed %u)",
                         static_cast<long long>(delay.count()), seed);
                return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crashconsistency.moc"
