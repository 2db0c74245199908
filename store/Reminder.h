#pragma once

#include <chrono>
#include <string>

// A moment on the wall clock, to the second.
using DueTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// A time at which a card is to be told, named by its header line's bytes.
struct Reminder {
    DueTime due;
    std::string header;

    bool operator==(const Reminder& other) const
    {
        return due == other.due && header == other.header;
    }
};
