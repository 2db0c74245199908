/*
 * Reads the whole file into memory before decoding; a failure to open and a failure to decode give
 * different warnings, each with the path and the reason.
 */
#include "resources/TextureLoader.h"

#include "resources/JpegDecoder.h"

#include <QFile>
#include <QtDebug>

QImage LoadTexture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Cannot read the texture" << path + u':' << file.errorString();
        return {};
    }
    QString error;
    const QImage texture = DecodeJpeg(file.readAll(), &error);
    if (texture.isNull())
        qWarning().noquote() << "Cannot decode the texture" << path + u':' << error;
    return texture;
}
