/*
 * Reports the arrival of a notification host over D-Bus. The constructor listens for the watcher
 * service appearing and for its signal that a host registered; the first leads through watcherCame
 * to a query by hostPresent, and both end in hostRegistered, which emits hostArrived once at most.
 */
#include "platform/shell/StatusNotifierHostWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace
{
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
// Copies WatcherService, so it must stay defined after it.
const QString WatcherInterface = WatcherService;
// A watcher that hangs must not hold the program's start for long.
constexpr int AnswerTimeoutMs = 1000;
} // namespace

StatusNotifierHostWatch::StatusNotifierHostWatch(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus),
      watcher_(WatcherService, bus, QDBusServiceWatcher::WatchForRegistration)
{
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this,
            &StatusNotifierHostWatch::watcherCame);
    // A watcher may come before its host, which then tells it by this signal.
    bus_.connect(WatcherService, WatcherPath, WatcherInterface,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
}

bool StatusNotifierHostWatch::hostPresent(const QDBusConnection& bus)
{
    // The connection is tested first because a disconnected bus has no interface object to ask.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(WatcherService).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get.setArguments({WatcherInterface, QStringLiteral("IsStatusNotifierHostRegistered")});
    const QDBusMessage reply = bus.call(get, QDBus::Block, AnswerTimeoutMs);
    // An error or timeout counts as no host. Get wraps the property in a variant, which is
    // unpacked first.
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

void StatusNotifierHostWatch::watcherCame()
{
    if (hostPresent(bus_))
        hostRegistered();
}

void StatusNotifierHostWatch::hostRegistered()
{
    if (told_)
        return;
    // Set before the signal, so a slot that leads back here cannot cause a second one.
    told_ = true;
    emit hostArrived();
}
