#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

class CardFolder;
struct Call;

// A copy of the card store in a process of its own (card_store_process),
// started on a card folder with one routine to run after opening.
class StoreProcess final
{
public:
    // The status the process ends with when a routine throws; apart from
    // the sanitizers' own.
    static constexpr int FailedStatus = 3;

    // How the process ended.
    enum class Ending {
        Done,     // the routine got through
        Failed,   // the routine threw; code() holds the error code
        SeamExit, // the fault seam ended it at the armed call
        Killed,   // SIGKILL ended it
        Hung,     // it did not end in time and was killed
        Other,    // anything else: a crash, a bad command
    };

    // The executable, or a copy of it under another name.
    explicit StoreProcess(const QString& program = builtProgram());
    ~StoreProcess();
    StoreProcess(const StoreProcess&) = delete;
    StoreProcess& operator=(const StoreProcess&) = delete;

    static QString builtProgram();
    // The command-line words that run call on folder's card file.
    static QStringList argumentsFor(const CardFolder& folder, const Call& call);

    // "exit:<n>" or "fail:<n>:<errno>", for TINDALOR_FAULT.
    void setFault(const QByteArray& fault);
    void start(const QStringList& arguments);
    // Waits until the card file is open; false when the process ended first.
    bool waitUntilReady();
    // File system calls made by the time the card file was open, or by the
    // end of the routine.
    long callsWhenReady() const { return callsWhenReady_; }
    long callsWhenDone() const { return callsWhenDone_; }

    void kill();
    void closeInput();
    // Waits for the end; a process still running after the watchdog's time
    // is killed and reported as Hung.
    Ending finish();
    int code() const { return code_; }
    // What it wrote to its error stream, for failure messages.
    QByteArray errors();

private:
    void readLines();

    QProcess process_;
    QByteArray pending_;
    long callsWhenReady_ = -1;
    long callsWhenDone_ = -1;
    int code_ = 0;
    bool killed_ = false;
};
