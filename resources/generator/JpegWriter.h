#pragma once

#include <QImage>
#include <QString>

// Writes a baseline JFIF JPEG with three colour components.
bool WriteJpeg(const QImage& image, const QString& path, int quality);
