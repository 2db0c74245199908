/*
 * Starts a card store program as a child process and turns what it prints and how it ends into
 * values a test can check. A test sets any fault, calls start, then waits for the opening or goes
 * straight to finish. Both waits feed readLines, which gathers output across reads in pending_ and
 * picks the counts and the error code out of whole lines.
 */
#include "tests/store/StoreProcess.h"

#include "tests/platform/io/FaultSeam.h"
#include "tests/store/CardFolder.h"

#include <QProcessEnvironment>

namespace
{

// Far longer than any routine here takes, even under the sanitizers: a
// process still running then is stuck.
constexpr int WatchdogMs = 60000;

QString Word(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes);
}

} // namespace

StoreProcess::StoreProcess(const QString& program)
{
    process_.setProgram(program);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fault set for the test run itself would otherwise be inherited and arm every child.
    environment.remove(QStringLiteral("TINDALOR_FAULT"));
    process_.setProcessEnvironment(environment);
}

StoreProcess::~StoreProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(WatchdogMs);
    }
}

QString StoreProcess::builtProgram()
{
    return QStringLiteral(CARD_STORE_PROCESS);
}

QStringList StoreProcess::argumentsFor(const CardFolder& folder, const Call& call)
{
    QStringList words{QString::fromStdString(folder.data())};
    switch (call.routine) {
    case Call::Routine::Open:
        words << QStringLiteral("open");
        break;
    case Call::Routine::Add:
        words << QStringLiteral("add") << Word(call.target) << Word(call.date);
        for (const QByteArray& line : call.note)
            words << Word(line);
        break;
    case Call::Routine::Read:
        words << QStringLiteral("read") << Word(call.target);
        break;
    case Call::Routine::Delete:
        words << QStringLiteral("delete") << Word(call.target);
        break;
    case Call::Routine::Restore:
        // Its cards come from a deletion in the same run: none to pass on.
        qFatal("a store process cannot be asked to restore cards");
    case Call::Routine::Save:
        words << QStringLiteral("save") << QString::number(call.place) << Word(call.target);
        for (const QByteArray& line : call.note)
            words << Word(line);
        break;
    }
    return words;
}

void StoreProcess::setFault(const QByteArray& fault)
{
    // The environment is handed over at start, so a fault set later does not reach a running
    // process.
    QProcessEnvironment environment = process_.processEnvironment();
    environment.insert(QStringLiteral("TINDALOR_FAULT"), QString::fromLatin1(fault));
    process_.setProcessEnvironment(environment);
}

void StoreProcess::start(const QStringList& arguments)
{
    process_.setArguments(arguments);
    process_.start();
}

void StoreProcess::readLines()
{
    pending_ += process_.readAllStandardOutput();
    // A read may stop inside a line: of "ready 5", LF, "do" the first line is used and "do" waits
    // for the next read. The removal sits in the loop header so that continue drops a skipped line
    // too.
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0; pending_.remove(0, end + 1)) {
        const QList<QByteArray> words = pending_.left(end).split(' ');
        if (words.size() != 2)
            continue;
        const long value = words[1].toLong();
        if (words[0] == "ready")
            callsWhenReady_ = value;
        else if (words[0] == "done")
            callsWhenDone_ = value;
        else if (words[0] == "code")
            code_ = int(value);
    }
}

bool StoreProcess::waitUntilReady()
{
    while (callsWhenReady_ < 0) {
        // An "unopened" line sets no count, so the loop goes on until "ready" comes or the wait
        // fails.
        if (!process_.waitForReadyRead(WatchdogMs))
            return false;
        readLines();
    }
    return true;
}

void StoreProcess::kill()
{
    // SIGKILL shows up as a crash exit; this flag lets finish tell it from a crash of the
    // program's own.
    killed_ = true;
    process_.kill();
}

void StoreProcess::closeInput()
{
    process_.closeWriteChannel();
}

StoreProcess::Ending StoreProcess::finish()
{
    // waitForFinished also returns false for a process that has already ended, so the state is
    // checked before calling it hung.
    if (!process_.waitForFinished(WatchdogMs) && process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(WatchdogMs);
        return Ending::Hung;
    }
    // The last line, "done" or "code", may still be unread when the process ends; callsWhenDone
    // and code depend on this read.
    readLines();
    if (process_.exitStatus() == QProcess::CrashExit)
        return killed_ ? Ending::Killed : Ending::Other;
    switch (process_.exitCode()) {
    case 0:
        return Ending::Done;
    case FailedStatus:
        return Ending::Failed;
    case FaultSeam::ExitStatus:
        return Ending::SeamExit;
    default:
        return Ending::Other;
    }
}

QByteArray StoreProcess::errors()
{
    return process_.readAllStandardError();
}
