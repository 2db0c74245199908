// A stand-in StatusNotifierItem watcher and host: it owns
// org.kde.StatusNotifierWatcher on the session bus, holds itself as the host
// from the start, and lists the items that register until their owners
// leave the bus. A test reads the items and drives them itself, as a host
// would. It prints "ready" once it owns the name.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QStringList>

#include <cstdio>

namespace
{
const QString Service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString Path = QStringLiteral("/StatusNotifierWatcher");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
} // namespace

class Watcher final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
public:
    explicit Watcher(const QDBusConnection& bus) : owners_(QString(), bus)
    {
        owners_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this, &Watcher::ownerLeft);
    }

    QStringList RegisteredStatusNotifierItems() const { return items_; }
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

public slots:
    // An item names its own service, or only its path on the caller's
    // connection.
    void RegisterStatusNotifierItem(const QString& serviceOrPath)
    {
        const bool byPath = serviceOrPath.startsWith(QLatin1Char('/'));
        const QString owner = byPath ? message().service() : serviceOrPath;
        const QString item = owner + (byPath ? serviceOrPath : ItemPath);
        if (items_.contains(item))
            return;
        items_.append(item);
        owners_.addWatchedService(owner);
        emit StatusNotifierItemRegistered(item);
    }

    void RegisterStatusNotifierHost(const QString& /*service*/) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    void ownerLeft(const QString& owner)
    {
        owners_.removeWatchedService(owner);
        for (const QString& item : QStringList(items_)) {
            if (item.startsWith(owner + QLatin1Char('/'))) {
                items_.removeOne(item);
                emit StatusNotifierItemUnregistered(item);
            }
        }
    }

    QStringList items_;
    QDBusServiceWatcher owners_;
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher(bus);
    if (!bus.registerObject(Path, &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(Service)) {
        std::fprintf(stderr, "cannot own %s\n", qPrintable(Service));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "statusnotifier_standin.moc"
