#pragma once

#include <QByteArray>
#include <QMetaType>

class QDBusArgument;
class QIcon;

// A picture as a notification's "image-data" hint carries it: rows of 8-bit
// RGBA pixels with their sizes, sent as the structure (iiibiiay).
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray pixels;
};
Q_DECLARE_METATYPE(NotificationImage)

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image);

// Makes the type known to the bus; once is enough, more does no harm.
void RegisterNotificationImage();

// The icon drawn at size x size pixels.
NotificationImage NotificationImageOf(const QIcon& icon, int size);
