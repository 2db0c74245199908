#pragma once

#include <QImage>
#include <QString>

// Writes a 16-colour (4 bits a pixel) uncompressed BMP. The image must be
// Format_Indexed8 with at most 16 colours.
bool WriteBmp16(const QImage& image, const QString& path);
