#pragma once

#include <string>
#include <vector>

class TextFile;

// Every listed card of the open file with its body, read to the end in one
// pass. Each entry is the body's lines joined by LF, in the order the card
// list shows the cards.
std::vector<std::string> EveryCardBody(TextFile& file);
