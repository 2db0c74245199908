#pragma once

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

// Ends the event loop the ordinary way when one of the given signals arrives,
// so the program is taken down as by its own Exit. The handler only writes the
// signal to a pipe; the event loop reads it and ends every running loop.
// One instance at a time; the previous handlers come back when it is destroyed.
class QuitOnSignals final : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignals(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // Whether a signal has come. One that comes while a nested loop runs
    // before the main loop (a start-up error box) ends only that loop, so the
    // main loop must not start after it.
    bool Arrived() const { return arrived_; }

private:
    void readSignals();

    struct Handled {
        int signalNumber;
        struct sigaction previous;
    };
    std::vector<Handled> handled_;
    QSocketNotifier* notifier_ = nullptr;
    bool arrived_ = false;
};
