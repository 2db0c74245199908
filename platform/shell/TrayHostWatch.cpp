#include "platform/shell/TrayHostWatch.h"

#include <QByteArray>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace
{

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString WatcherInterface = WatcherService;
const QString HostRegistered = QStringLiteral("StatusNotifierHostRegistered");
// WORKAROUND: a tray that has just taken the XEmbed selection has not yet
// embedded the icons that dock at once, and Qt loses a tray message put up
// meanwhile; a StatusNotifierItem host that has just come often brings the
// notification service a moment later, which should tell what is due rather
// than the tray. A tray there before the watch began is found at once.
constexpr std::chrono::milliseconds NewHostSettles{250};

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_window_t RootWindow(xcb_connection_t* display, int screen)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(display));
    for (; screen > 0 && screens.rem > 1; --screen)
        xcb_screen_next(&screens);
    return screens.data->root;
}

} // namespace

TrayKinds SessionTrayKinds()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
               ? TrayKinds::StatusNotifierItem
               : TrayKinds::StatusNotifierItemOrXEmbed;
}

TrayHostWatch::TrayHostWatch(TrayKinds kinds, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus)
{
    settling_.setSingleShot(true);
    connect(&settling_, &QTimer::timeout, this, &TrayHostWatch::arrive);
    if (kinds == TrayKinds::StatusNotifierItemOrXEmbed)
        watchXEmbed();
    if (found_ || !bus_.isConnected())
        return;
    // Both are followed before the watcher is asked, so nothing falls between.
    watcherComes_ = std::make_unique<QDBusServiceWatcher>(
        WatcherService, bus_, QDBusServiceWatcher::WatchForRegistration);
    connect(watcherComes_.get(), &QDBusServiceWatcher::serviceRegistered, this,
            [this] { askWatcher(HostCame::Now); });
    // A watcher may come before its host, which then announces it by this signal.
    bus_.connect(WatcherService, WatcherPath, WatcherInterface, HostRegistered, this,
                 SLOT(hostRegistered()));
    askWatcher(HostCame::Before);
}

TrayHostWatch::~TrayHostWatch()
{
    displayEvents_.reset();
    if (display_ != nullptr)
        xcb_disconnect(display_);
}

void TrayHostWatch::whenFound(const QObject* context, std::function<void()> act) const
{
    if (found_)
        act();
    else
        connect(this, &TrayHostWatch::arrived, context, std::move(act));
}

// As Qt decides for a D-Bus tray: a watcher that has a host registered.
void TrayHostWatch::askWatcher(HostCame came)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get.setArguments({WatcherInterface, QStringLiteral("IsStatusNotifierHostRegistered")});
    // A watcher the bus would start on demand is not running, so no tray.
    get.setAutoStartService(false);
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, came](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (reply.isValid() && reply.value().variant().toBool())
                    hostThere(came);
            });
}

void TrayHostWatch::hostRegistered()
{
    hostThere(HostCame::Now);
}

void TrayHostWatch::watchXEmbed()
{
    int screen = 0;
    display_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(display_) != 0)
        return;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        display_,
        xcb_intern_atom(display_, 0, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr));
    if (atom == nullptr)
        return;
    // Every X server of this century has XFixes; without it only a tray that
    // is there already is found.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(display_, &xcb_xfixes_id);
    if (xfixes != nullptr && xfixes->present != 0) {
        // The extension serves only a client that has given it its version.
        const Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            display_,
            xcb_xfixes_query_version(display_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        selectionNotify_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        xcb_xfixes_select_selection_input(display_, RootWindow(display_, screen), atom->atom,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        displayEvents_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(display_),
                                                           QSocketNotifier::Read);
        connect(displayEvents_.get(), &QSocketNotifier::activated, this,
                &TrayHostWatch::readDisplayEvents);
    }
    // Asked once the owner is followed, so one that comes meanwhile is not missed.
    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        display_, xcb_get_selection_owner(display_, atom->atom), nullptr));
    if (owner != nullptr && owner->owner != XCB_NONE)
        hostThere(HostCame::Before);
    else if (displayEvents_ != nullptr)
        // Events read with the answers wait in the connection, not on its socket.
        readDisplayEvents();
}

void TrayHostWatch::readDisplayEvents()
{
    bool came = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(display_)) {
        if ((event->response_type & ~0x80) == selectionNotify_ &&
            reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event)->owner != XCB_NONE)
            came = true;
        std::free(event);
    }
    if (came)
        hostThere(HostCame::Now);
    else if (xcb_connection_has_error(display_) != 0)
        // The display has gone; its socket would be ready for ever.
        displayEvents_->setEnabled(false);
}

void TrayHostWatch::hostThere(HostCame came)
{
    if (found_ || settling_.isActive())
        return;
    // Nothing is followed any more; what sent the news goes after it is done.
    if (watcherComes_ != nullptr) {
        watcherComes_.release()->deleteLater();
        bus_.disconnect(WatcherService, WatcherPath, WatcherInterface, HostRegistered, this,
                        SLOT(hostRegistered()));
    }
    if (displayEvents_ != nullptr) {
        displayEvents_->setEnabled(false);
        displayEvents_.release()->deleteLater();
    }
    if (display_ != nullptr) {
        xcb_disconnect(display_);
        display_ = nullptr;
    }
    if (came == HostCame::Now)
        settling_.start(NewHostSettles);
    else
        arrive();
}

void TrayHostWatch::arrive()
{
    found_ = true;
    emit arrived();
}
