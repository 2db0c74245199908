#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes a JPEG picture with libjpeg. Damaged data, including data that
// libjpeg would only warn about and patch with grey, gives a null image and
// the reason in *error.
QImage DecodeJpeg(const QByteArray& bytes, QString* error);
