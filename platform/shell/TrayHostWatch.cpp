#include "platform/shell/TrayHostWatch.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QVariant>

#include <xcb/xcb.h>

#include <cstdlib>

namespace
{

constexpr std::chrono::milliseconds PollInterval{250};
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

TrayHostWatch::TrayHostWatch(QObject* parent) : QObject(parent)
{
    display_ = xcb_connect(nullptr, &screen_);
    connect(&poll_, &QTimer::timeout, this, &TrayHostWatch::look);
    poll_.start(PollInterval);
    look();
}

TrayHostWatch::~TrayHostWatch()
{
    xcb_disconnect(display_);
}

void TrayHostWatch::look()
{
    if (!statusNotifierHostThere() && !xembedTrayThere())
        return;
    poll_.stop();
    found_ = true;
    emit arrived();
}

// As Qt decides for a D-Bus tray: a watcher that has a host registered.
bool TrayHostWatch::statusNotifierHostThere() const
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(WatcherService))
        return false;
    QDBusInterface watcher(WatcherService, WatcherPath, WatcherService, bus);
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

bool TrayHostWatch::xembedTrayThere() const
{
    if (xcb_connection_has_error(display_) != 0)
        return false;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen_);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        display_,
        xcb_intern_atom(display_, 0, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    if (atom == nullptr)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        display_, xcb_get_selection_owner(display_, atom->atom), nullptr);
    const bool there = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return there;
}
