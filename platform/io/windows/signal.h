#pragma once

// Windows has no hang-up signal and no sigaction; the names let the code
// that lists the signals it follows compile, WindowsQuitOnSignals.cpp
// follows none.
#include_next <signal.h>

#define SIGHUP 1

struct sigaction {
    void (*sa_handler)(int);
    int sa_flags;
};
