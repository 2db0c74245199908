#pragma once

#include <QByteArray>
#include <QString>

// Where the program keeps its cards under a data folder: its own folder,
// and the card file in it.
QString ProgramFolder(const QString& dataFolder);
QString CardFilePath(const QString& dataFolder);

// What a card file that is not there reads as. The program ends every line
// it writes with CR LF and this has none, so a check never takes a missing
// file for an empty one or for one the program wrote.
extern const QByteArray NoCardFile;

// The card file's bytes under dataFolder, or NoCardFile when there is none
// (nor a file behind a link in its place).
QByteArray ReadCardFile(const QString& dataFolder);
