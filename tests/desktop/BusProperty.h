#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

// A property of an object on the bus as org.freedesktop.DBus.Properties gives
// it, or an invalid QVariant when the call fails. Structured values come as a
// QDBusArgument to read.
QVariant BusProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& interface, const QString& name);
