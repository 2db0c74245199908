#include "window/CardText.h"

#include "platform/io/TextFileBytes.h"
#include "window/ShownText.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace
{
bool EndsLineOrFile(char byte)
{
    return byte == CarriageReturn || byte == LineFeed || byte == EndOfFile;
}

// The editor breaks its lines at these, so they never belong to a line's text.
bool IsLineSeparator(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}
} // namespace

std::string TextForCardFile(const QString& text)
{
    QString shown = text;
    shown.removeIf(IsLineSeparator);
    std::string bytes = CardFileBytesOf(shown);
    bytes.erase(std::remove_if(bytes.begin(), bytes.end(), EndsLineOrFile), bytes.end());
    return bytes;
}

std::vector<std::string> DisplayedLines(const QPlainTextEdit& editor)
{
    const QTextDocument* document = editor.document();
    std::vector<std::string> lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Blocks out of view are laid out only when asked for their size.
        document->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.push_back(TextForCardFile(block.text().mid(line.textStart(), line.textLength())));
        }
    }
    return lines;
}
