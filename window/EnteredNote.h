#pragma once

#include <optional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QWidget;

// The editor's lines to write as a card's body; none, once a message box over form
// says so, when the first line is empty.
std::optional<std::vector<std::string>> EnteredNote(const QPlainTextEdit& memo, QWidget* form);
