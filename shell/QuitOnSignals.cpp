#include "shell/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

int signalPipe[2] = {-1, -1};

void WriteToPipe(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a quit request, so a lost write loses nothing.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitOnSignals::QuitOnSignals(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent)
{
    Q_ASSERT(signalPipe[0] < 0);
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("cannot make the signal pipe: %s", strerror(errno));
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::readSignals);

    struct sigaction action {
    };
    action.sa_handler = WriteToPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : signalNumbers) {
        Handled entry{signalNumber, {}};
        sigaction(signalNumber, &action, &entry.previous);
        handled_.push_back(entry);
    }
}

QuitOnSignals::~QuitOnSignals()
{
    for (const Handled& entry : handled_)
        sigaction(entry.signalNumber, &entry.previous, nullptr);
    delete notifier_;
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void QuitOnSignals::readSignals()
{
    unsigned char bytes[16];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    arrived_ = true;
    // exit() rather than quit(): quit() does nothing before the main loop
    // runs, while exit() also ends a start-up error box's own loop.
    QCoreApplication::exit(0);
}
