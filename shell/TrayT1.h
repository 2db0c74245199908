#pragma once

#include "TTrayIcon.h"

#include <QMenu>
#include <QObject>

// The program's main form, which exists only to own the tray icon and its
// menu. It has no window of its own, so it is never seen and has no taskbar
// entry.
class TForm1 final : public QObject
{
    Q_OBJECT
public:
    // Puts the icon into the notification area.
    explicit TForm1(QObject* parent = nullptr);

    // The tray icon, for what is told from it besides the window.
    TTrayIcon& trayIcon() { return TrayIcon1; }

signals:
    // The user asked for the reminder window, from the icon or its menu.
    void showRequested();

private:
    void TrayIcon1Click();
    void Test11Click();
    void Test31Click();

    // Declared before the icon, so the icon goes before its menu.
    QMenu PopupMenu1;
    QAction* Test11;
    QAction* Test21;
    QAction* N1;
    QAction* Test31;
    TTrayIcon TrayIcon1;
};
