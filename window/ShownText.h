#pragma once

#include <QString>

#include <string>
#include <string_view>

// The text the window shows for one line of the card file: the line as UTF-8
// when it is valid UTF-8, else as Windows-1252, the code page older card files
// were written in. Every byte shows as some character, never as a
// replacement character.
QString ShownText(std::string_view line);

// The bytes a line of text is written to the card file as: UTF-8. On
// Windows both directions take the system's ANSI code page instead, as every
// other program there reads such a file.
std::string CardFileBytesOf(const QString& text);
