#pragma once

#include <string>

// The folder where the user's program data lives: $XDG_DATA_HOME when it is
// an absolute path, else ~/.local/share; drive C on Windows.
std::string UserDataFolder();

// The folder where the program keeps state of its own that is not the
// user's data: $XDG_STATE_HOME when it is an absolute path, else
// ~/.local/state; the user's local application data on Windows.
std::string UserStateFolder();
