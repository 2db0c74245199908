#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

// What a later start on Windows hands the running copy's hidden window in a
// WM_COPYDATA message, and what the window answers.
namespace CommandWindow
{

// The window's class, named after the executable's file name as the
// instance lock is, so a copy under another name has a window of its own.
std::wstring ClassName();

// The kinds of message, in the message's dwData.
enum Kind : unsigned { RunCommand = 1, AddCard = 2 };

// The window's answer to a message.
enum Answer : int { Done = 0, Refused = 1, NotWritten = 2, UnknownCommand = 3 };

// A card's ID and lines in UTF-8, each line after a line feed: none can
// hold one, the ID being refused with one.
QByteArray CardMessage(const QString& id, const QStringList& lines);
struct HandedCard {
    QString id;
    QStringList lines;
};
HandedCard CardOfMessage(const QByteArray& message);

} // namespace CommandWindow
