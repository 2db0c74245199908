#pragma once

#include <string>

// The folder where the user's program data lives: $XDG_DATA_HOME when it is
// an absolute path, else ~/.local/share.
std::string UserDataFolder();
