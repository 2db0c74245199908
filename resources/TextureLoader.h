#pragma once

#include <QImage>
#include <QString>

// Reads and decodes a JPEG texture; when it is missing or damaged, says so in
// one line on standard error and gives a null image.
QImage LoadTexture(const QString& path);
