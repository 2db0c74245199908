#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QDBusServiceWatcher;
class QSocketNotifier;
struct xcb_connection_t;

// The kinds of notification area a session can have.
enum class TrayKinds {
    // A native Wayland session: a StatusNotifierItem host on the session bus.
    StatusNotifierItem,
    // An X11 session: that, or an XEmbed tray on the display.
    StatusNotifierItemOrXEmbed,
};

// The kinds the platform this program runs on can have.
TrayKinds SessionTrayKinds();

// Waits, without asking Qt, for a notification area of the kinds given: the
// StatusNotifierItem watcher with a host on the session bus, or an owner of
// the XEmbed tray's selection on the X display. Qt settles on one kind of
// tray for the whole run when its first tray icon is made, so the icon is
// made only once this has found one. It follows the bus's and the display's
// events, asks the watcher without waiting for its answer, and does nothing
// more once a host has come.
class TrayHostWatch final : public QObject
{
    Q_OBJECT
public:
    TrayHostWatch(TrayKinds kinds, const QDBusConnection& bus, QObject* parent = nullptr);
    ~TrayHostWatch() override;

    // Whether a tray host has been found; once found, it stays so.
    bool found() const { return found_; }
    // Runs act once, when a host is found: at once if one already is.
    // Nothing runs once context is gone.
    void whenFound(const QObject* context, std::function<void()> act) const;

signals:
    // The first tray host is there; signalled once.
    void arrived();

private slots:
    void hostRegistered();

private:
    // Whether the host was there when the watch began, or came while it ran.
    enum class HostCame { Before, Now };

    void askWatcher(HostCame came);
    void watchXEmbed();
    void readDisplayEvents();
    void hostThere(HostCame came);
    void arrive();

    QDBusConnection bus_;
    std::unique_ptr<QDBusServiceWatcher> watcherComes_;
    xcb_connection_t* display_ = nullptr;
    uint8_t selectionNotify_ = 0;
    std::unique_ptr<QSocketNotifier> displayEvents_;
    QTimer settling_;
    bool found_ = false;
};
