#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The stand-in StatusNotifierItem watcher and host (statusnotifier_standin)
// on a session bus, for a desktop that has no panel to show the items: the
// test reads and drives them itself through TrayItem. It ends with the
// object.
class StandInTrayHost final
{
public:
    explicit StandInTrayHost(QString busAddress);
    ~StandInTrayHost();
    StandInTrayHost(const StandInTrayHost&) = delete;
    StandInTrayHost& operator=(const StandInTrayHost&) = delete;

    // Starts it and waits until it owns the watcher's name.
    bool start();
    // Kills it, as a crash of the host would.
    void kill();
    // The test's own connection to the bus.
    QDBusConnection bus() const;
    // The items registered, each as "service/path".
    QStringList registeredItems() const;

private:
    QString busAddress_;
    QString connectionName_;
    std::unique_ptr<QProcess> process_;
};
