#pragma once

#include <string>

// The title a program has before it names itself, taken from its executable's
// file name: the part after the last '/', cut at the first '.', with every
// character after the first in lower case ("/opt/OLM/TINDALOR.BIN" gives
// "Tindalor"). Only ASCII letters change case, so a UTF-8 name stays valid.
std::string DefaultTitle(const std::string& executablePath);

// The path of the file the running process was started from, with symbolic
// links resolved, so a copy under another name has a title of its own.
std::string ExecutablePath();
