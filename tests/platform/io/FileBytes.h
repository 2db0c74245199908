#pragma once

#include <QByteArray>
#include <QString>

// Whole files as bytes, for fixtures and checks. A file read is never null,
// even when empty.
QByteArray FileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);
