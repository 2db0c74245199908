/*
 * Builds the card file's path under a data folder and reads the file whole, giving a marker when
 * it is missing and aborting when it cannot be opened.
 */
#include "tests/store/CardFilePath.h"

#include <QFile>

const QByteArray NoCardFile = QByteArrayLiteral("(no card file)");

QString ProgramFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/olm/tindalor");
}

QString CardFilePath(const QString& dataFolder)
{
    return ProgramFolder(dataFolder) + QStringLiteral("/cards.txt");
}

QByteArray ReadCardFile(const QString& dataFolder)
{
    QFile file(CardFilePath(dataFolder));
    if (!file.exists())
        return NoCardFile;
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}
