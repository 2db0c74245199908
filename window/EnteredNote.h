#pragma once

#include <optional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QWidget;

// The editor's lines to write as a card's body; none, once the user is told
// in a message box over form, when the first line is empty.
std::optional<std::vector<std::string>> EnteredNote(const QPlainTextEdit& memo, QWidget* form);
