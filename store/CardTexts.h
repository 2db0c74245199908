#pragma once

#include <string>
#include <vector>

// Every listed card of the card file with its body, read in one pass, for
// finding cards by what they say. Each entry is the body's lines joined by
// LF, in the order the card list shows the cards. Reads only; a file that
// cannot be read throws InOutError.
std::vector<std::string> ReadEveryCardBody(const std::string& fileName);
