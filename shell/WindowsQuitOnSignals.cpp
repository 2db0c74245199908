#include "shell/QuitOnSignals.h"

// Windows ends a program with a window by its messages, not by signals: Qt
// answers the end of the session by quitting the event loop, which takes the
// program down as its own Exit does. There is nothing to follow here.
QuitOnSignals::QuitOnSignals(std::initializer_list<int>, QObject* parent) : QObject(parent) {}

QuitOnSignals::~QuitOnSignals() = default;
