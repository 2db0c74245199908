#include "platform/shell/TTrayIcon.h"

#include "platform/shell/StatusNotifierHostWatch.h"

#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace
{
// Wayland has only StatusNotifierItem hosts; X11 has trays of both kinds,
// and there Qt finds either, even one that comes later.
bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent)
{
    // WORKAROUND: on Wayland Qt 6.4 asks once, for the life of the program,
    // whether a StatusNotifierItem host is there; an icon made before one is
    // takes the XEmbed way, which cannot dock without X11 and only warns
    // that the signal it follows is missing. So the icon is made only once a
    // host has come.
    if (!OnWayland() || StatusNotifierHostWatch::hostPresent(QDBusConnection::sessionBus())) {
        dock();
        return;
    }
    auto* watch = new StatusNotifierHostWatch(QDBusConnection::sessionBus(), this);
    connect(watch, &StatusNotifierHostWatch::hostArrived, this, [this, watch] {
        watch->deleteLater();
        dock();
    });
}

bool TTrayIcon::notificationAreaAvailable()
{
    // Asking Qt before a host came would make it settle on none.
    return OnWayland() ? StatusNotifierHostWatch::hostPresent(QDBusConnection::sessionBus())
                       : QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::dock()
{
    icon_ = new QSystemTrayIcon(this);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                // The second click of a double click arrives as DoubleClick
                // instead of Trigger; it is a click all the same.
                case QSystemTrayIcon::Trigger:
                case QSystemTrayIcon::DoubleClick:
                    emit OnClick();
                    break;
                case QSystemTrayIcon::Context:
                    popUpMenu();
                    break;
                default:
                    break;
                }
            });
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &TTrayIcon::OnMessageClick);
    setIcon(picture_);
    setHint(hint_);
    setPopupMenu(popupMenu_);
    setActive(active_);
}

void TTrayIcon::setIcon(const QIcon& icon)
{
    picture_ = icon;
    if (icon_ != nullptr)
        icon_->setIcon(icon);
}

void TTrayIcon::setHint(const QString& hint)
{
    hint_ = hint.left(MaxHintLength);
    if (icon_ != nullptr)
        icon_->setToolTip(hint_);
}

QString TTrayIcon::hint() const
{
    return icon_ != nullptr ? icon_->toolTip() : hint_;
}

void TTrayIcon::setPopupMenu(QMenu* menu)
{
    popupMenu_ = menu;
    if (icon_ == nullptr)
        return;
    // WORKAROUND: a tray host that speaks StatusNotifierItem over D-Bus cannot open a
    // menu of ours: it asks for the exported one and places it itself. Qt
    // exports the menu it is handed only for such a host, and then gives the
    // menu a platform counterpart. An XEmbed tray gets no export, and there
    // Qt would open a menu it holds with its left edge at the mouse.
    icon_->setContextMenu(menu);
    if (menu != nullptr && menu->platformMenu() == nullptr)
        icon_->setContextMenu(nullptr);
}

void TTrayIcon::setActive(bool active)
{
    active_ = active;
    if (icon_ != nullptr)
        icon_->setVisible(active);
}

bool TTrayIcon::canShowMessages() const
{
    return icon_ != nullptr && icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
           QSystemTrayIcon::supportsMessages();
}

void TTrayIcon::showMessage(const QString& title, const QString& text)
{
    if (icon_ == nullptr)
        return;
    // No time limit: it stays until the user has seen it.
    constexpr int UntilClicked = 0;
    icon_->showMessage(title, text, icon_->icon(), UntilClicked);
}

// Also serves a D-Bus tray host that asks the item to open its own menu
// rather than showing the exported one. Not on Wayland: a client cannot
// place a window there, and a menu with no window of ours under it would
// come up as a window of its own wherever the compositor puts it, and stay
// after a click elsewhere. The hosts there show the exported menu.
void TTrayIcon::popUpMenu()
{
    if (popupMenu_ == nullptr || OnWayland())
        return;
    const QPoint mouse = QCursor::pos();
    popupMenu_->popup({mouse.x() - popupMenu_->sizeHint().width(), mouse.y()});
}
