#include "TTrayIcon.h"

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
}

void TTrayIcon::setActive(bool active)
{
    icon_->setVisible(active);
}

// The menu is not handed to QSystemTrayIcon::setContextMenu, which would open
// it with its left edge at the mouse.
void TTrayIcon::popUpMenu()
{
    if (popupMenu_ == nullptr)
        return;
    const QPoint mouse = QCursor::pos();
    popupMenu_->popup({mouse.x() - popupMenu_->sizeHint().width(), mouse.y()});
}
