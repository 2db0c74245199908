#include "reminders/DesktopNotifications.h"

#include "platform/shell/ActivationToken.h"
#include "reminders/NotificationImage.h"
#include "resources/Pictures.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

namespace
{

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = Service;
// The notice stays until the user acts on it or closes it.
constexpr int NoExpiry = 0;
// Large enough for any notice's icon, small enough to send with each one.
constexpr int NoticeIconSize = 48;

// Only these three characters make markup out of text.
QString EscapedForMarkup(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : Notifier(parent), bus_(bus)
{
    RegisterNotificationImage();
    bus_.connect(Service, Path, Interface, QStringLiteral("ActivationToken"), this,
                 SLOT(serviceGaveToken(uint, QString)));
    bus_.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(serviceInvokedAction(uint, QString)));
    bus_.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(serviceClosedNotification(uint, uint)));
    // A service that starts after the program, as at login.
    auto* arrival =
        new QDBusServiceWatcher(Service, bus_, QDBusServiceWatcher::WatchForRegistration, this);
    connect(arrival, &QDBusServiceWatcher::serviceRegistered, this, &Notifier::becameAvailable);
}

bool DesktopNotifications::available() const
{
    const QDBusConnectionInterface* daemon = bus_.isConnected() ? bus_.interface() : nullptr;
    // Many services start only when the first notice is sent to them.
    return daemon != nullptr && (daemon->isServiceRegistered(Service).value() ||
                                 daemon->activatableServiceNames().value().contains(Service));
}

void DesktopNotifications::notify(quint64 key, const QString& summary, const QString& body)
{
    // Asked each time: the service may have been replaced since the last one.
    call(key, QStringLiteral("GetCapabilities"), {}, [=](const QDBusMessage& reply) {
        const QStringList capabilities = reply.arguments().value(0).toStringList();
        send(key, summary,
             capabilities.contains(QLatin1String("body-markup")) ? EscapedForMarkup(body) : body);
    });
}

void DesktopNotifications::withdraw(quint64 key)
{
    const uint id = keys_.key(key);
    if (keys_.remove(id))
        close(id);
}

void DesktopNotifications::close(uint id)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                          QStringLiteral("CloseNotification"));
    message << id;
    // A service gone since has no notice of ours to close; none is started
    // for it.
    message.setAutoStartService(false);
    // A notice the service has taken away already answers with an error,
    // which changes nothing: either way it is gone.
    bus_.send(message);
}

void DesktopNotifications::send(quint64 key, const QString& summary, const QString& body)
{
    // A click on the notice has no label of its own: GNOME Shell and Plasma
    // never draw one, xfce4-notifyd draws every labelled action as a button,
    // so "Show" here would come twice, and leaves out an empty one; dunst
    // lists every action in its menu, this one then by the summary alone.
    const QStringList actions = {NoticeAction::Default, QString(),
                                 NoticeAction::Show,    QStringLiteral("Show"),
                                 NoticeAction::Snooze,  QStringLiteral("Snooze 10 Minutes")};
    // The name the program gives the desktop as its own, which its icon and
    // desktop entry are installed under.
    const QString programId = QGuiApplication::desktopFileName();
    const QVariantMap hints = {
        {QStringLiteral("desktop-entry"), programId},
        // The icon itself, for a program that is not installed: a service
        // prefers it to the icon's name.
        {QStringLiteral("image-data"),
         QVariant::fromValue(NotificationImageOf(ProgramIcon(), NoticeIconSize))},
    };
    const QVariantList arguments = {QCoreApplication::applicationName(),
                                    uint(0),
                                    programId,
                                    summary,
                                    body,
                                    actions,
                                    hints,
                                    NoExpiry};
    call(key, QStringLiteral("Notify"), arguments, [=](const QDBusMessage& reply) {
        keys_.insert(reply.arguments().value(0).toUInt(), key);
    });
}

void DesktopNotifications::call(quint64 key, const QString& method, const QVariantList& arguments,
                                const std::function<void(const QDBusMessage& reply)>& done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key, done](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError())
                    emit failed(key);
                else
                    done(finished->reply());
            });
}

void DesktopNotifications::serviceGaveToken(uint id, const QString& token)
{
    if (keys_.contains(id))
        tokens_.insert(id, token);
}

void DesktopNotifications::serviceInvokedAction(uint id, const QString& action)
{
    const auto found = keys_.constFind(id);
    if (found == keys_.cend())
        return;
    const quint64 key = *found;
    // Answered, the notice is over; some services (dunst, Plasma for an
    // action that came over D-Bus) would keep it up. The close that follows
    // finds no key, so it is no second answer.
    keys_.erase(found);
    close(id);
    const QString token = tokens_.take(id);
    if (action == NoticeAction::Show || action == NoticeAction::Default)
        UseActivationToken(token);
    emit actionInvoked(key, action);
}

void DesktopNotifications::serviceClosedNotification(uint id, uint /*reason*/)
{
    const auto found = keys_.constFind(id);
    if (found == keys_.cend())
        return;
    const quint64 key = *found;
    keys_.erase(found);
    tokens_.remove(id);
    emit closed(key);
}
