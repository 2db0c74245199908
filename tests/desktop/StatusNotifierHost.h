#pragma once

#include "tests/desktop/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class DesktopSession;

// A StatusNotifierItem tray host of its own on a desktop session's display: a
// private session bus, and lxqt-panel with nothing but its statusnotifier
// plugin, which is both the bus's watcher and its host. Everything it starts
// is ended with it.
class StatusNotifierHost final
{
public:
    // The panel's configuration goes into the session's home.
    explicit StatusNotifierHost(const DesktopSession& session);
    ~StatusNotifierHost();
    StatusNotifierHost(const StatusNotifierHost&) = delete;
    StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

    // Starts a session bus that starts no services on demand.
    bool startBus();
    QString busAddress() const;
    // The test's own connection to the bus.
    QDBusConnection bus() const;

    // Starts the panel and waits until its watcher is on the bus with a host.
    bool startPanel();
    // Kills the panel, as a crash would, and waits until its watcher is gone.
    bool killPanel();

    // The items the watcher holds, each as "service/path".
    QStringList registeredItems() const;

private:
    bool watcherHasHost() const;
    bool watcherIsGone() const;

    const DesktopSession& session_;
    QTemporaryDir folder_;
    PrivateSessionBus bus_;
    std::unique_ptr<QProcess> panel_;
};
