/*
 * Reads one property with a blocking D-Bus call, which holds up the calling thread for five
 * seconds at most.
 */
#include "tests/desktop/BusProperty.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace
{
constexpr int CallTimeoutMs = 5000;
}

QVariant BusProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& interface, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get answers with the value wrapped in a D-Bus variant, so it is unwrapped here for the
    // caller.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}
