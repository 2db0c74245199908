/*
 * Converts an icon to raw RGBA pixels and carries them over D-Bus as one structure.
 * RegisterNotificationImage() must run before an image is sent, since Qt marshals only registered
 * types.
 */
#include "reminders/NotificationImage.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QIcon>
#include <QImage>

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image)
{
    argument.beginStructure();
    // The reading operator must take the fields in this same order.
    argument << image.width << image.height << image.rowStride << image.hasAlpha
             << image.bitsPerSample << image.channels << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >>
        image.bitsPerSample >> image.channels >> image.pixels;
    argument.endStructure();
    return argument;
}

void RegisterNotificationImage()
{
    qDBusRegisterMetaType<NotificationImage>();
}

NotificationImage NotificationImageOf(const QIcon& icon, int size)
{
    const QImage picture =
        icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_RGBA8888);
    NotificationImage image;
    // Sizes come from the picture, as the icon may yield another size than asked; 48 x 48 pixels
    // give a stride of 192 and 9216 bytes.
    image.width = picture.width();
    image.height = picture.height();
    image.rowStride = static_cast<int>(picture.bytesPerLine());
    image.pixels = QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                              static_cast<qsizetype>(picture.sizeInBytes()));
    return image;
}
