#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A session bus of a test's own, with the desktop's policy less its services
// started on demand, so only what the test starts or offers is on it. It ends
// with the object.
class PrivateSessionBus final
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Offers a service that the bus starts with this command line when it is
    // first called, as a desktop's services start; only before start().
    bool offerService(const QString& name, const QString& commandLine);
    bool start();
    // For DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return address_; }
    // The test's own connection to the bus.
    QDBusConnection connection() const;

private:
    QTemporaryDir folder_;
    QString address_;
    QString connectionName_;
    std::unique_ptr<QProcess> daemon_;
};
