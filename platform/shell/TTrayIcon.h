#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

// A notification-area icon with a tooltip, a click and a popup menu. While
// active, the icon docks again by itself when the notification area is
// restarted, and it leaves the notification area when destroyed. Qt settles
// on one kind of tray when the first icon is made, so it is made once
// TrayHostWatch has found a tray host.
class TTrayIcon final : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxHintLength = 62;

    explicit TTrayIcon(QObject* parent = nullptr);

    void setIcon(const QIcon& icon);
    // The tooltip, cut to MaxHintLength characters.
    void setHint(const QString& hint);
    QString hint() const;
    // Opened by the right button with its right edge at the mouse position on
    // an XEmbed tray. A StatusNotifierItem tray host is given the menu over
    // D-Bus and opens it where it places its menus.
    void setPopupMenu(QMenu* menu);
    void setActive(bool active);

    // Whether the notification area is there to show a message from the icon.
    bool canShowMessages() const;
    // Shows a message from the icon, with the icon's picture, until it is
    // clicked or the next message takes its place.
    void showMessage(const QString& title, const QString& text);

signals:
    // The left button was clicked on the icon: once per click, so twice for
    // a double click.
    void OnClick();
    // The message shown last was clicked.
    void OnMessageClick();

private:
    void popUpMenu();

    QSystemTrayIcon* icon_;
    QMenu* popupMenu_ = nullptr;
};
