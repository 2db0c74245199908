#pragma once

#include <string_view>

class HeaderLines;

// Scans for card lines through runs of whole lines as the card file holds
// them (TextFile::readWholeLines), searching the bytes rather than taking
// line after line.

// Appends every line of lines that the card list shows to headers.
void ListHeaders(std::string_view lines, HeaderLines& headers);

// Where the lines after the first line equal to target start (the end of
// lines when it is their last), or null when no line is.
const char* PastLine(std::string_view lines, std::string_view target);
