/*
 * Runs single CardStore routines for tests and turns what they hand out into lists of bytes that
 * can be compared. A Call names the routine and its arguments; Perform carries it out,
 * CodeOfPerforming turns its error into a number, and StatusOfCallEndedAt runs it in a child
 * process cut off at a chosen file call. Perform does not open the card file for the other
 * routines, so its caller does that first, with OpenFirst.
 */
#include "tests/store/CardFolder.h"

#include "platform/io/InOutError.h"
#include "store/CardStore.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FaultSeam.h"
#include "tests/platform/io/FileBytes.h"

#include <QDir>

#include <sys/wait.h>
#include <unistd.h>

void CardFolder::write(const QByteArray& bytes) const
{
    if (bytes == NoCardFile)
        return;
    if (!QDir().mkpath(programFolder()))
        qFatal("cannot make the program folder");
    WriteFileBytes(cardPath(), bytes);
}

QStringList CardFolder::entries() const
{
    // Hidden and System bring in dot files and broken links too, so leftovers in the folder are
    // seen; sorting by name gives a fixed order.
    return QDir(programFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

QList<QByteArray> CardFolder::listedCards() const
{
    CardStore store(data());
    QList<QByteArray> cards;
    Perform(store, Call::Open(), cards);
    return cards;
}

void OpenFirst(CardStore& store, const Call& call)
{
    if (call.routine != Call::Routine::Open)
        store.OpenCardFile([](const std::string&) {});
}

int StatusOfCallEndedAt(const std::string& dataFolder, const Call& call, long n)
{
    // The child works on the same folder on disk, but its store and out are its own copies, so the
    // parent learns of the call from the exit status and the files.
    const pid_t child = ::fork();
    if (child == 0) {
        CardStore store(dataFolder);
        OpenFirst(store, call);
        // Set after the opening, so n counts the file calls of the routine under test; for
        // Routine::Open that is the opening itself.
        FaultSeam::exitAt(n);
        QList<QByteArray> out;
        Perform(store, call, out);
        // _exit skips the exit handlers and the flushing of streams that the child inherited from
        // the test.
        _exit(0);
    }
    int status = 0;
    // A child killed by a signal has no exit status, and gives -1.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void Perform(CardStore& store, const Call& call, QList<QByteArray>& out)
{
    const auto toBytes = [](const std::string& s) {
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    };
    switch (call.routine) {
    case Call::Routine::Open:
        store.OpenCardFile([&](const std::string& header) { out << toBytes(header); });
        return;
    case Call::Routine::Add:
        out << toBytes(
            store.AddCard(call.target.toStdString(), call.date.toStdString(), StdLines(call.note)));
        return;
    case Call::Routine::Read: {
        bool started = false;
        store.ReadCardBody(
            call.target.toStdString(), [&] { started = true; },
            [&](const std::string& line) {
                out << (started ? toBytes(line) : QByteArray("(before start)"));
            });
        return;
    }
    case Call::Routine::Delete:
        for (const std::size_t position : store.DeleteCard(call.target.toStdString()))
            out << QByteArray::number(static_cast<qulonglong>(position));
        return;
    case Call::Routine::Restore: {
        RemovedCards removed;
        for (const Removed& card : call.restored) {
            // The card goes in with no lines; the loop below fills it through back().
            removed.cards.push_back({static_cast<std::size_t>(card.position), {}});
            for (const QByteArray& line : card.lines)
                removed.cards.back().lines.push_back(line.toStdString());
        }
        // The places go into out before the error is thrown, so a caller gets both.
        const TakenBackCards restored = store.TakeBackDelete(removed);
        for (const std::size_t place : restored.places)
            out << QByteArray::number(static_cast<qulonglong>(place));
        // Told like any other failure, though the cards are back.
        if (restored.unsyncedError != 0)
            throw InOutError(restored.unsyncedError);
        return;
    }
    case Call::Routine::Save:
        if (store.SaveCard(static_cast<std::size_t>(call.place), call.target.toStdString(),
                           StdLines(call.note)))
            out << "saved";
        return;
    }
}

std::vector<std::string> StdLines(const QList<QByteArray>& lines)
{
    std::vector<std::string> converted;
    for (const QByteArray& line : lines)
        converted.push_back(line.toStdString());
    return converted;
}

// For example, "a" and "b" give a CR LF b CR LF, six bytes; an empty list gives no bytes.
QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes.append(line).append("\r\n");
    return bytes;
}

int CodeOfPerforming(CardStore& store, const Call& call, QList<QByteArray>& out)
{
    // What was handed out before an error stays in out.
    return CodeOf([&] { Perform(store, call, out); });
}
