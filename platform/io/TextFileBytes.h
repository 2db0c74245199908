#pragma once

#include <string_view>

// The bytes a text file's reader and writer treat apart. Stored files rely
// on them, odd as some are: a line ends at a CR, an LF right after that CR
// goes with it, and a Ctrl-Z ends the file for every reader, as some editors
// write it.

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfFile = 26;

// The end every line is written with.
constexpr char CrLfBytes[] = {CarriageReturn, LineFeed};
constexpr std::string_view CrLf(CrLfBytes, sizeof CrLfBytes);
