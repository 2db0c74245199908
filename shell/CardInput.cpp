/*
 * Checks card text from outside and converts it to card-file bytes, and reads such lines from a
 * stream. The ID is tested before the lines, so its error is the one reported when both are wrong.
 */
#include "shell/CardInput.h"

#include "platform/io/TextFileBytes.h"
#include "window/CardText.h"

#include <algorithm>
#include <istream>

namespace
{

// The ID field takes no line break, and a Ctrl-Z would end the file for
// every later reader.
bool BreaksHeader(QChar c)
{
    return c == QLatin1Char(CarriageReturn) || c == QLatin1Char(LineFeed) ||
           c == QLatin1Char(EndOfFile) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

std::variant<NewCard, QString> CheckedCard(const QString& id, const QStringList& lines)
{
    if (id.isEmpty())
        return QStringLiteral("Mib ID needed!!!");
    // The size counts UTF-16 units before conversion, and an ID of exactly IdMaxLength passes.
    if (id.size() > IdMaxLength)
        return QStringLiteral("The Mib ID is longer than %1 characters.").arg(IdMaxLength);
    if (std::any_of(id.cbegin(), id.cend(), BreaksHeader))
        return QStringLiteral("The Mib ID holds a line break or a Ctrl-Z character.");
    NewCard card{TextForCardFile(id), {}};
    // Nothing after the first line with empty bytes is looked at; if that is the very first line,
    // the card is refused below.
    for (const QString& line : lines) {
        std::string bytes = TextForCardFile(line);
        if (bytes.empty())
            break;
        card.lines.push_back(std::move(bytes));
    }
    if (card.lines.empty())
        return QStringLiteral("No data entered!!!");
    return card;
}

QStringList LinesUpToEmpty(std::istream& in)
{
    QStringList lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the LF. The CR must go before the empty test, or a blank line
        // ending in CR LF would count as text.
        if (!line.empty() && line.back() == CarriageReturn)
            line.pop_back();
        if (line.empty())
            break;
        lines << QString::fromLocal8Bit(line);
    }
    return lines;
}
