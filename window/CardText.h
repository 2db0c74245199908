#pragma once

#include <QString>

#include <string>
#include <vector>

class QPlainTextEdit;

// What the window shows, turned into card-file bytes at the moment of writing.

// The most characters an ID takes: the ID field's limit. Its hint speaks of
// 40; the field has always taken 20.
constexpr int IdMaxLength = 20;

// The text in UTF-8, without the characters that would end
// a line or the file for every later reader (CR, LF, byte 26).
std::string TextForCardFile(const QString& text);

// The editor's lines as it shows them, wrapped lines split where they wrap,
// each turned into card-file bytes.
std::vector<std::string> DisplayedLines(const QPlainTextEdit& editor);
