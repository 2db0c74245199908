/*
 * Checks the reading and writing of reminder lines as bytes, then the reminder file itself on real
 * files in a folder made afresh for each case. The line tests need no file: they parse a text,
 * compare its parts and write it back to the same bytes. The file tests put bytes on disk, change
 * or read them through ReminderFile, and compare the whole file afterwards, so a line lost, moved
 * or reordered shows. The last test makes one file call after another fail through FaultSeam, the
 * one state the tests share, which has to be disarmed before anything else touches a file.
 */
#include "platform/io/FileStamp.h"
#include "platform/io/InOutError.h"
#include "store/ReminderFile.h"
#include "store/reminder/ReminderLine.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/store/CardFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(DueTime)

namespace
{

// 2026-12-16T08:00:00Z
constexpr DueTime December16{std::chrono::seconds(1797408000)};
// Ends the loop over failing calls in everySingleFailureLeavesTheFileWhole, which otherwise stops
// only when a change gets through without an error.
constexpr long MostCalls = 200;

// The length is passed along, so a NUL inside the text does not cut the comparison short.
QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Follows links, as stat does, and so gives the mode of the file a link leads to. The mask 07777
// drops the file type and keeps the permission bits, so a plain private file gives 0600. A file
// that cannot be examined gives 0.
mode_t ModeOf(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A card folder with a card file, and its reminder file beside it.
class Folder final
{
public:
    // Only the card file is made here. A test that wants a reminder file to start with has to call
    // write, so the case of no file yet needs no set-up.
    Folder() { cards_.write(Lines({"[A] 1", "a", "[B] 2", "b"})); }
    std::string cardFile() const { return cards_.cardPath().toStdString(); }
    // Holds while the card file is a plain file in the program folder. Once it is a link, the
    // reminders lie beside its target, and a test has to ask ReminderFile for the name, as
    // linksAreFollowed does.
    QString path() const { return cards_.programFolder() + QStringLiteral("/reminders.txt"); }
    void write(const QByteArray& bytes) const { WriteFileBytes(path(), bytes); }
    // A missing file gives a null array, which QByteArray compares as equal to an empty one. Tests
    // can therefore compare the bytes without first asking whether the file exists.
    QByteArray bytes() const { return QFile::exists(path()) ? FileBytes(path()) : QByteArray(); }
    QByteArray cardBytes() const { return cards_.bytes(); }
    QStringList entries() const { return cards_.entries(); }
    const CardFolder& cards() const { return cards_; }

private:
    CardFolder cards_;
};

// Each card's reminder, as the file hands them out.
std::vector<Reminder> RemindersOf(const ReminderFile& file)
{
    std::vector<Reminder> reminders;
    // The header comes as a view, so it is copied into a string of its own before the callback
    // ends. The order is that of the calls, which lets tests compare the order of the file's lines
    // too.
    file.forEach([&](const Schedule& when, std::string_view header) {
        reminders.push_back({when, std::string(header)});
    });
    return reminders;
}

} // namespace

// Qt Test calls each slot once for every row its _data slot adds, or once when it has none. Tests
// that touch files build their own Folder inside the slot, so rows do not see each other's files.
class TestReminderFile final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every row, also after one that failed. A failed check returns from
    // its slot at once, so a fault still armed there would otherwise hit the next row's file
    // calls.
    void cleanup() { FaultSeam::reset(); }

    void linesParse_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QByteArray>("header");

        const qint64 dec16 = December16.time_since_epoch().count();
        QTest::newRow("the example") << QByteArray("2026-12-16T08:00:00Z\t[Anna] 2001/05/14")
                                     << true << dec16 << QByteArray("[Anna] 2001/05/14");
        QTest::newRow("the epoch") << QByteArray("1970-01-01T00:00:00Z\t[A] 1") << true << qint64(0)
                                   << QByteArray("[A] 1");
        // Times before 1970 count down from zero, so the second just before the epoch is -1. It
        // must parse as a time like others and not be taken for a failure.
        QTest::newRow("before the epoch") << QByteArray("1969-12-31T23:59:59Z\t[A] 1") << true
                                          << qint64(-1) << QByteArray("[A] 1");
        QTest::newRow("a leap day") << QByteArray("2024-02-29T12:00:00Z\t[A] 1") << true
                                    << qint64(1709208000) << QByteArray("[A] 1");
        QTest::newRow("the last second writable")
            << QByteArray("9999-12-31T23:59:59Z\t[A] 1") << true << qint64(253402300799)
            << QByteArray("[A] 1");
        // Only the first TAB separates; the one inside the brackets belongs to the header. The
        // byte E9 followed by a blank is not valid UTF-8, so a detour through decoded text would
        // change it, and the blank at the end must not be trimmed.
        QTest::newRow("header bytes as they stand, TAB and all")
            << QByteArray("2026-12-16T08:00:00Z\t[a\tb] x\xe9 ") << true << dec16
            << QByteArray("[a\tb] x\xe9 ");
        QTest::newRow("a lone LF is part of the header")
            << QByteArray("2026-12-16T08:00:00Z\t[A]\n1") << true << dec16 << QByteArray("[A]\n1");

        // Nearly every line is a valid one with a single thing wrong: a day or month out of range,
        // 29 February in 2023, which is no leap year, hour 24, second 60, small letters, an offset
        // in place of Z, a blank in place of TAB, or a header that is empty or lacks its bracket.
        // "+026" has the right width, so it catches a number reader that accepts a sign. The text
        // serves as the row's name, and the time and header given are not compared.
        for (const char* bad : {"2023-02-29T12:00:00Z\t[A] 1",
                                "2026-12-00T08:00:00Z\t[A] 1",
                                "2026-13-01T00:00:00Z\t[A] 1",
                                "2026-00-01T00:00:00Z\t[A] 1",
                                "2026-04-31T00:00:00Z\t[A] 1",
                                "2026-12-16T24:00:00Z\t[A] 1",
                                "2026-12-16T08:60:00Z\t[A] 1",
                                "2026-12-16T08:00:60Z\t[A] 1",
                                "2026-12-16 08:00:00Z\t[A] 1",
                                "2026-12-16t08:00:00z\t[A] 1",
                                "2026-12-16T08:00:00\t[A] 1",
                                "2026-12-16T08:00:00+01:00\t[A] 1",
                                "2026-12-16T08:00:00Z [A] 1",
                                "2026-12-16T08:00:00Z\t",
                                "2026-12-16T08:00:00Z\tA 1",
                                "2026-12-16T08:00:00Z",
                                "+026-12-16T08:00:00Z\t[A] 1",
                                "2026-1-16T08:00:00Z\t[A] 1",
                                "",
                                "[A] 1"})
            QTest::newRow(bad) << QByteArray(bad) << false << qint64(0) << QByteArray();
    }

    void linesParse()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, parses);
        QFETCH(qint64, seconds);
        QFETCH(QByteArray, header);

        const std::string text = line.toStdString();
        const std::optional<ReminderLineParts> reminder = ParseReminderLine(text);
        QCOMPARE(reminder.has_value(), parses);
        // A refused line has no parts to look at; going on would read an empty optional.
        if (!parses)
            return;
        QCOMPARE(qint64(reminder->when.due.time_since_epoch().count()), seconds);
        QCOMPARE(Bytes(std::string(reminder->header)), header);
        // Written back, the line is the same bytes.
        QCOMPARE(Bytes(ReminderLineOf(reminder->when, reminder->header)), line);
    }

    // The repeating form: rule, TAB, next time, TAB, header.
    void repeatingLinesParse_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QByteArray>("header");

        // The next time is exactly 365 days after December16, as no 29 February lies between the
        // two. repeatingLinesParse compares every good row with that one value, so a new row must
        // keep this time and a start at 9 o'clock.
        const QByteArray next = "\t2027-12-16T08:00:00Z\t[A] 1";
        QTest::newRow("every day")
            << "R/2026-12-16T09:00:00/P1D" + next << int(Repeat::Daily) << QByteArray("[A] 1");
        QTest::newRow("every week")
            << "R/2026-12-16T09:00:00/P1W" + next << int(Repeat::Weekly) << QByteArray("[A] 1");
        QTest::newRow("every month")
            << "R/2026-12-16T09:00:00/P1M" + next << int(Repeat::Monthly) << QByteArray("[A] 1");
        QTest::newRow("every year, TAB in the header")
            << QByteArray("R/2024-02-29T09:00:00/P1Y\t2027-12-16T08:00:00Z\t[a\tb] x")
            << int(Repeat::Yearly) << QByteArray("[a\tb] x");
        // The start carries no Z and the next time must carry one, so a Z added to the first or
        // missing from the second refuses the line. Only a bare R and a count of one are taken: R5
        // and P2D fail. The -1 stands for no repeat at all and is told apart from the real values
        // by its sign.
        for (const char* bad : {"R/2026-12-16T09:00:00/P2D\t2027-12-16T08:00:00Z\t[A] 1",
                                "R/2026-12-16T09:00:00/P1X\t2027-12-16T08:00:00Z\t[A] 1",
                                "R/2026-12-16T09:00:00Z/P1D\t2027-12-16T08:00:00Z\t[A] 1",
                                "R/2026-12-00T09:00:00/P1D\t2027-12-16T08:00:00Z\t[A] 1",
                                "R/2026-12-16T09:00:00/P1D\t2027-12-00T08:00:00Z\t[A] 1",
                                "R/2026-12-16T09:00:00/P1D\t2027-12-16T08:00:00\t[A] 1",
                                "R/2026-12-16T09:00:00/P1D\t2027-12-16T08:00:00Z\tA 1",
                                "R/2026-12-16T09:00:00/P1D\t2027-12-16T08:00:00Z\t",
                                "R/2026-12-16T09:00:00/P1D 2027-12-16T08:00:00Z\t[A] 1",
                                "R5/2026-12-16T09:00:00/P1D\t2027-12-16T08:00:00Z\t[A] 1",
                                "R/2026-12-16T09:00:00/P1D\t[A] 1", "R/2026-12-16T09:00:00/P1D"})
            QTest::newRow(bad) << QByteArray(bad) << -1 << QByteArray();
    }

    void repeatingLinesParse()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, repeat);
        QFETCH(QByteArray, header);

        const std::string text = line.toStdString();
        const std::optional<ReminderLineParts> reminder = ParseReminderLine(text);
        QCOMPARE(reminder.has_value(), repeat >= 0);
        if (!reminder)
            return;
        QCOMPARE(int(reminder->when.repeat), repeat);
        QCOMPARE(reminder->when.due, December16 + std::chrono::hours(365 * 24));
        // The start keeps the 9 written in the rule although the next time is 08:00 UTC: parsing
        // converts neither into the other.
        QCOMPARE(reminder->when.start.hour, 9u);
        QCOMPARE(Bytes(std::string(reminder->header)), header);
        QCOMPARE(Bytes(ReminderLineOf(reminder->when, reminder->header)), line);
    }

    void writableTimes_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("writable");

        // The year is written with four digits, so the range runs from the first second of 0000 to
        // the last of 9999. Each end is tested with the second just outside it, -62167219201 and
        // 253402300800.
        QTest::newRow("year 0") << qint64(-62167219200) << true;
        QTest::newRow("a second before year 0") << qint64(-62167219201) << false;
        QTest::newRow("the end of 9999") << qint64(253402300799) << true;
        QTest::newRow("year 10000") << qint64(253402300800) << false;
    }

    void writableTimes()
    {
        QFETCH(qint64, seconds);
        QFETCH(bool, writable);
        QCOMPARE(IsWritableSchedule(Once(DueTime(std::chrono::seconds(seconds)))), writable);
    }

    void aMissingFileHoldsNoReminders()
    {
        Folder folder;
        ReminderFile file(folder.cardFile());
        QCOMPARE(QString::fromStdString(file.fileName()), folder.path());
        // No file is no error: the read passes and leaves an empty list. Removing then reports
        // false, since there was no line to take out.
        file.read();
        QVERIFY(RemindersOf(file).empty());
        QVERIFY(!file.remove("[A] 1"));
        QCOMPARE(folder.bytes(), QByteArray());
    }

    void settingMakesAPrivateFileOfCrLfLines()
    {
        Folder folder;
        const QByteArray cards = folder.cardBytes();
        // Taken before any change: comparing the bytes alone would not notice a card file
        // rewritten with the same content.
        const FileStamp cardStamp = StampOf(folder.cardFile());
        ReminderFile file(folder.cardFile());
        file.read();
        // The second card's reminder is set first on purpose. The lines must stand in the order
        // they were set, not in that of the cards.
        file.set("[B] 2", Once(December16));
        file.set("[A] 1", Once(December16 + 1h));

        QCOMPARE(folder.bytes(), QByteArray("2026-12-16T08:00:00Z\t[B] 2\r\n"
                                            "2026-12-16T09:00:00Z\t[A] 1\r\n"));
        // A file made new is for its owner alone. One that exists keeps the mode it has, which
        // aFilesModeIsKept checks.
        QCOMPARE(ModeOf(folder.path()), mode_t(0600));
        QCOMPARE(RemindersOf(file), (std::vector<Reminder>{{Once(December16), "[B] 2"},
                                                           {Once(December16 + 1h), "[A] 1"}}));
        QCOMPARE(file.of("[A] 1"), std::optional<Schedule>(Once(December16 + 1h)));
        // Nothing but the reminder file is written: no new file is left, and
        // the card file is the same file with the same bytes.
        QCOMPARE(folder.entries(),
                 QStringList({QStringLiteral("cards.txt"), QStringLiteral("reminders.txt")}));
        QCOMPARE(folder.cardBytes(), cards);
        QVERIFY(StampOf(folder.cardFile()) == cardStamp);
    }

    // Each change leaves every other line as it stands, the damaged ones
    // included, and a card's own lines become one (or none).
    void changesKeepEveryOtherLine_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QByteArray>("final");

        // Four lines that are no reminders. The third names [A] 1 but falls on 30 February, so it
        // does not count as that card's line: setting or removing [A] 1 must leave it. The last is
        // a single line, as a lone LF ends none.
        const QByteArray damaged = "not a reminder\r\n"
                                   "\r\n"
                                   "2026-02-30T08:00:00Z\t[A] 1\r\n"
                                   "a lone\nLF\r\n";
        const QByteArray a = "2026-12-16T06:00:00Z\t[A] 1\r\n";
        const QByteArray b = "2026-12-16T07:00:00Z\t[B] 2\r\n";
        const QByteArray newA = "2026-12-16T08:00:00Z\t[A] 1\r\n";
        // The set moves the reminder from 06:00 to 08:00, and the new line takes the old one's
        // position between its neighbours.
        QTest::newRow("set: replaced in its place")
            << b + a + damaged << QByteArray("[A] 1") << false << b + newA + damaged;
        QTest::newRow("set: a new card's goes last")
            << damaged + b << QByteArray("[A] 1") << false << damaged + b + newA;
        // Of the two lines for [A] 1 the first is replaced and the second dropped, while the
        // damaged lines between them stay where they were.
        QTest::newRow("set: a card's later lines go")
            << a + damaged + a + b << QByteArray("[A] 1") << false << newA + damaged + b;
        QTest::newRow("remove") << a + damaged + b << QByteArray("[A] 1") << true << damaged + b;
        QTest::newRow("remove: every line of the card")
            << a + b + a << QByteArray("[A] 1") << true << b;
        QTest::newRow("a lone CR ends a line, written back with CR LF")
            << QByteArray("x\r") + b << QByteArray("[A] 1") << false << "x\r\n" + b + newA;
        // Reading stops at the Ctrl-Z, so the line for [A] 1 behind it is not found and the new
        // one is added after [B] 2. The mark and what followed it are gone once the file is
        // written again.
        QTest::newRow("nothing after a Ctrl-Z is seen")
            << b + "\x1a" + a << QByteArray("[A] 1") << false << b + newA;
    }

    void changesKeepEveryOtherLine()
    {
        QFETCH(QByteArray, initial);
        QFETCH(QByteArray, header);
        QFETCH(bool, remove);
        QFETCH(QByteArray, final);

        Folder folder;
        folder.write(initial);
        // No read comes before the change: set and remove must take the lines from the disk
        // themselves, or the damaged and foreign lines would be lost.
        ReminderFile file(folder.cardFile());
        if (remove)
            QVERIFY(file.remove(header.toStdString()));
        else
            file.set(header.toStdString(), Once(December16));
        QCOMPARE(folder.bytes(), final);
    }

    void aCardsFirstLineIsItsReminder()
    {
        Folder folder;
        // [B] 2 has two lines, at 08:00 and 06:00. The first in the file counts, not the earlier
        // time or the last line, and the list follows the file: [B] 2 at 08:00, then [A] 1 at
        // 07:00.
        folder.write("garbage\r\n"
                     "2026-12-16T08:00:00Z\t[B] 2\r\n"
                     "2026-12-16T07:00:00Z\t[A] 1\r\n"
                     "2026-12-16T06:00:00Z\t[B] 2");
        ReminderFile file(folder.cardFile());
        file.read();
        QCOMPARE(RemindersOf(file), (std::vector<Reminder>{{Once(December16), "[B] 2"},
                                                           {Once(December16 - 1h), "[A] 1"}}));
    }

    // Another program's lines, written after the last read, are kept by the
    // next change and seen by the next read.
    void anotherProgramsLinesAreKept()
    {
        Folder folder;
        ReminderFile file(folder.cardFile());
        file.read();
        // The object has just read a missing file and so holds nothing. If set wrote from that
        // memory, this line would vanish.
        folder.write("2026-12-16T07:00:00Z\t[B] 2\r\n");
        file.set("[A] 1", Once(December16));
        QCOMPARE(folder.bytes(), QByteArray("2026-12-16T07:00:00Z\t[B] 2\r\n"
                                            "2026-12-16T08:00:00Z\t[A] 1\r\n"));

        folder.write("2026-12-16T05:00:00Z\t[C] 3\r\n");
        // A read replaces the list rather than adding to it: of the earlier reminders none is
        // left, only [C] 3 at 05:00, three hours before December16. With the file deleted, the
        // next read empties the list again.
        file.read();
        QCOMPARE(RemindersOf(file), (std::vector<Reminder>{{Once(December16 - 3h), "[C] 3"}}));
        QFile::remove(folder.path());
        file.read();
        QVERIFY(RemindersOf(file).empty());
    }

    void aFilesModeIsKept()
    {
        Folder folder;
        folder.write("2026-12-16T07:00:00Z\t[B] 2\r\n");
        // These flags make 0644, different from the 0600 of a new file, so a change that wrote a
        // fresh file without carrying the mode over would show.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadGroup | QFile::ReadOther));
        ReminderFile file(folder.cardFile());
        file.set("[A] 1", Once(December16));
        QCOMPARE(ModeOf(folder.path()), mode_t(0644));
    }

    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("seconds");

        const qint64 dec16 = December16.time_since_epoch().count();
        // Each row would write a line that could not be read back: a CR would end it early, a
        // Ctrl-Z would hide it and all after it, a header without its bracket does not parse, and
        // year 10000 needs a fifth digit.
        QTest::newRow("CR in the header") << QByteArray("[A]\r1") << dec16;
        QTest::newRow("Ctrl-Z in the header") << QByteArray("[A] \x1a") << dec16;
        QTest::newRow("not a card's header") << QByteArray("A 1") << dec16;
        QTest::newRow("year 10000") << QByteArray("[A] 1") << qint64(253402300800);
    }

    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, seconds);
        Folder folder;
        // A line that is no reminder, so the comparison at the end shows that the refused set did
        // not rewrite the file at all.
        folder.write("kept\r\n");
        ReminderFile file(folder.cardFile());
        QCOMPARE(CodeOf([&] {
                     file.set(header.toStdString(), Once(DueTime(std::chrono::seconds(seconds))));
                 }),
                 InOutError::RefusedText);
        QCOMPARE(folder.bytes(), QByteArray("kept\r\n"));
    }

    // A card file kept elsewhere through a link has its reminders beside it
    // there; a link in the reminder file's place stays a link.
    void linksAreFollowed()
    {
        Folder folder;
        const QString elsewhere = folder.cards().path(QStringLiteral("synced"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString realCards = elsewhere + QStringLiteral("/cards.txt");
        QVERIFY(QFile::rename(folder.cards().cardPath(), realCards));
        // QFile::link takes the target first and the link's name second: the card file's old place
        // now leads to the synced folder.
        QVERIFY(QFile::link(realCards, folder.cards().cardPath()));
        ReminderFile file(folder.cardFile());
        QCOMPARE(QString::fromStdString(file.fileName()),
                 elsewhere + QStringLiteral("/reminders.txt"));

        const QString realReminders = folder.cards().path(QStringLiteral("kept.txt"));
        WriteFileBytes(realReminders, "2026-12-16T07:00:00Z\t[B] 2\r\n");
        // The second link is in the reminder file's own place. Renaming a new file onto that name
        // would turn the link into a plain file and leave the target old, so both the link and the
        // target's bytes are checked.
        QVERIFY(QFile::link(realReminders, QString::fromStdString(file.fileName())));
        file.set("[A] 1", Once(December16));
        QVERIFY(QFileInfo(QString::fromStdString(file.fileName())).isSymLink());
        QCOMPARE(FileBytes(realReminders), QByteArray("2026-12-16T07:00:00Z\t[B] 2\r\n"
                                                      "2026-12-16T08:00:00Z\t[A] 1\r\n"));
    }

    void whatCannotBeReadIsAnError()
    {
        Folder folder;
        folder.write("2026-12-16T08:00:00Z\t[A] 1\r\n");
        ReminderFile file(folder.cardFile());
        file.read();
        QVERIFY(QFile::remove(folder.path()));
        // A folder under the file's name can be found but not read as a file, and unlike a file
        // without read permission it stops root too. It must not pass for a missing file: a set
        // that took it for one would start from an empty list.
        QVERIFY(QDir().mkdir(folder.path()));
        QCOMPARE(CodeOf([&] { file.read(); }), InOutError::AccessDenied);
        QCOMPARE(CodeOf([&] { file.set("[B] 2", Once(December16)); }), InOutError::AccessDenied);
        // What was read before stays.
        QCOMPARE(RemindersOf(file), (std::vector<Reminder>{{Once(December16), "[A] 1"}}));
    }

    // With its first, second, third ... file call failing, a change leaves
    // the file as it was or as the change makes it, with nothing beside it,
    // and the reminders the object gives match the file.
    void everySingleFailureLeavesTheFileWhole_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QByteArray>("final");

        const QByteArray b = "2026-12-16T07:00:00Z\t[B] 2\r\n";
        const QByteArray a = "2026-12-16T08:00:00Z\t[A] 1\r\n";
        // The null array means that no file is written at all; an empty one that is not null would
        // put an empty file there.
        QTest::newRow("set, no file yet") << QByteArray() << false << a;
        QTest::newRow("set") << "x\r\n" + b << false << "x\r\n" + b + a;
        QTest::newRow("remove") << a + "x\r\n" + b << true << "x\r\n" + b;
    }

    void everySingleFailureLeavesTheFileWhole()
    {
        QFETCH(QByteArray, initial);
        QFETCH(bool, remove);
        QFETCH(QByteArray, final);

        // Each round starts from a fresh folder and lets a later call fail. If a change made seven
        // file calls and reported each failure, rounds 1 to 7 would end in an error and round 8
        // would get through and end the test.
        for (long n = 1;; ++n) {
            QVERIFY2(n < MostCalls, "the change never got through");
            Folder folder;
            if (!initial.isNull())
                folder.write(initial);
            ReminderFile file(folder.cardFile());
            // Armed only once the folder, its files and the object are made, so that call 1 is the
            // first call of the change and not one of the set-up.
            FaultSeam::failAt(n, EIO);
            const int code = CodeOf([&] {
                if (remove)
                    file.remove("[A] 1");
                else
                    file.set("[A] 1", Once(December16));
            });
            // Disarmed before the folder is looked at, so that the checks below do not run into
            // the fault themselves.
            FaultSeam::reset();
            const QByteArray after = folder.bytes();
            // Either whole state is allowed, since the failing call may come before or after the
            // new file takes its place. Anything else is a half-written file, shown
            // percent-encoded so that line ends and control bytes can be read in the message.
            if (after != initial && after != final)
                QFAIL(qPrintable(QStringLiteral("call %1 left %2")
                                     .arg(n)
                                     .arg(QString::fromLatin1(after.toPercentEncoding()))));
            QCOMPARE(folder.entries().contains(QStringLiteral(".reminders.txt.new")), false);
            if (code == 0)
                return;
            // The caller has to get the code of the call that failed, not one from the tidying up
            // after it.
            QCOMPARE(code, InOutError::codeForErrno(EIO));
            // Once the new file took the old one's place, the object holds
            // what it wrote, though the call failed after that.
            if (after == final)
                QCOMPARE(file.of("[A] 1").has_value(), !remove);
        }
    }
};

// The tests need no window, so the program runs without a display. The moc output is included
// below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestReminderFile)
#include "tst_reminderfile.moc"
