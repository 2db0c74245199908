/*
 * Collects the memo's displayed lines, refusing them when the first is empty even if later ones
 * hold text.
 */
#include "window/EnteredNote.h"

#include "platform/dialogs/ShowMessage.h"
#include "window/CardText.h"

#include <QPlainTextEdit>

std::optional<std::vector<std::string>> EnteredNote(const QPlainTextEdit& memo, QWidget* form)
{
    std::vector<std::string> lines = DisplayedLines(memo);
    if (lines.empty() || lines.front().empty()) {
        ShowMessage(QStringLiteral("No data entered!!!"), form);
        return std::nullopt;
    }
    return lines;
}
