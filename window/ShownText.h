#pragma once

#include <QString>

#include <string_view>

// The text the window shows for one line of the card file: the line as UTF-8
// when it is valid UTF-8, else as Windows-1252, the code page older card files
// were written in. Every byte shows as some character, never as a
// replacement character.
QString ShownText(std::string_view line);
