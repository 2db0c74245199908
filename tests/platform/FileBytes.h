#pragma once

#include <QByteArray>
#include <QString>

// Whole files as bytes, for fixtures and checks.
QByteArray FileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);
