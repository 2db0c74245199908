#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class DesktopSession;

// One object as a screen reader finds it in a program's windows.
struct AccessibleObject {
    // 0 for a window, 1 for what the window holds directly, and so on.
    int depth = 0;
    // The caption of the window it is in, its own for a window.
    QString window;
    // AT-SPI's name for its role: "frame", "push button", "text", ...
    QString role;
    QString name;
    QString description;
    // The names of the objects that label it, separated by commas.
    QString labelledBy;
    bool selected = false;
    // The text it holds, each line break written as \n and each backslash
    // doubled.
    QString text;
    // The key of its first action, as a reader announces it.
    QString keyBinding;
};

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
    // What a screen reader finds in the windows of process pid, depth
    // first; empty when reading failed, which is said on the test's log.
    QList<AccessibleObject> read(qint64 pid, const QString& home) const;
    // Does what a reader's user does to the object named name in process
    // pid's windows (atspi_do.py's verbs): "press", "set" (its text to
    // argument), "size", which answers "width height", or "states", which
    // answers its states separated by spaces. None when the object is not
    // found or refuses, which is said on the test's log.
    std::optional<QString> act(qint64 pid, const QString& home, const QString& verb,
                               const QString& name, const QString& argument = {}) const;

private:
    QProcessEnvironment environment() const;
    // Runs one of the reader's scripts; its output, or none when it failed.
    std::optional<QString> runReader(const QString& script, const QStringList& arguments,
                                     const QString& home) const;

    QTemporaryDir runtime_;
    QString address_;
    std::unique_ptr<QProcess> sessionBus_;
    std::unique_ptr<QProcess> launcher_;
};
