#include "platform/shell/TTrayIcon.h"

#include "platform/shell/TrayHostWatch.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this))
{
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
}

void TTrayIcon::setIcon(const QIcon& icon)
{
    icon_->setIcon(icon);
}

void TTrayIcon::setHint(const QString& hint)
{
    icon_->setToolTip(hint.left(MaxHintLength));
}

QString TTrayIcon::hint() const
{
    return icon_->toolTip();
}

void TTrayIcon::setPopupMenu(QMenu* menu)
{
    popupMenu_ = menu;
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
    icon_->setVisible(active);
}

bool TTrayIcon::canShowMessages() const
{
    return icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
           QSystemTrayIcon::supportsMessages();
}

void TTrayIcon::showMessage(const QString& title, const QString& text)
{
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
    if (popupMenu_ == nullptr || SessionTrayKinds() == TrayKinds::StatusNotifierItem)
        return;
    const QPoint mouse = QCursor::pos();
    popupMenu_->popup({mouse.x() - popupMenu_->sizeHint().width(), mouse.y()});
}
