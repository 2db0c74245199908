#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

class DesktopSession;

// A private session bus with the accessibility bus behind it, as on a desktop
// where a screen reader runs: programs that join the session bus publish
// their windows there, and a reader finds them. Everything it starts is
// ended with it.
class AccessibilityBus final
{
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Starts the session bus, then the accessibility bus launcher, and waits
    // until the launcher answers on the session bus.
    bool start();
    // Starts the buses and has every program the session starts from now on
    // join them with its accessibility bridge on, as under a screen reader.
    bool startFor(DesktopSession& session);
    // The session bus's address, for DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return address_; }
    // What a screen reader finds in the windows of process pid, one object
    // a line (see atspi_tree.py, which takes options); empty when reading
    // failed, which is said on the test's log.
    QString readTree(qint64 pid, const QString& home, const QStringList& options = {}) const;

private:
    QProcessEnvironment environment() const;

    QTemporaryDir runtime_;
    QString address_;
    std::unique_ptr<QProcess> sessionBus_;
    std::unique_ptr<QProcess> launcher_;
};
