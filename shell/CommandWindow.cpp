/*
 * Names the window a later start looks for and packs a card into the bytes handed to it.
 * CardOfMessage must undo exactly what CardMessage does.
 */
#include "shell/CommandWindow.h"

#include "platform/shell/DefaultTitle.h"

namespace CommandWindow
{

std::wstring ClassName()
{
    return (QString::fromLocal8Bit(DefaultTitle(ExecutablePath())) + QStringLiteral(".Commands"))
        .toStdWString();
}

QByteArray CardMessage(const QString& id, const QStringList& lines)
{
    QByteArray message = id.toUtf8();
    for (const QString& line : lines)
        message += '\n' + line.toUtf8();
    return message;
}

HandedCard CardOfMessage(const QByteArray& message)
{
    // Splitting gives at least one part, even for an empty message, so takeFirst has one to take.
    QStringList parts = QString::fromUtf8(message).split(u'\n');
    HandedCard card{parts.takeFirst(), {}};
    card.lines = parts;
    return card;
}

} // namespace CommandWindow
