#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

// Follows the session bus for a StatusNotifierItem host, the only kind of
// notification area a desktop without X11 has: whether one is there, and
// when one arrives.
class StatusNotifierHostWatch final : public QObject
{
    Q_OBJECT
public:
    explicit StatusNotifierHostWatch(const QDBusConnection& bus, QObject* parent = nullptr);

    // Whether the bus's watcher has a host to show items.
    static bool hostPresent(const QDBusConnection& bus);

signals:
    // A host is there, after none was when the watch began.
    void hostArrived();

private slots:
    void watcherCame();
    void hostRegistered();

private:
    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    bool told_ = false;
};
