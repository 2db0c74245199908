#pragma once

// A key to the names the program's shell keeps from its first design:
//   TrayT1      the module of the placeholder main form, TForm1, which owns
//               the tray icon (TrayIcon1) and its menu (PopupMenu1)
//   Test11      the menu's "&Show Form"; Test31 its "&Close"
//   Test21, N1  the two separators between them
//   TJustOne32  the single-instance guard main takes first (JustOne321)
//   fVisible    the reminder window's module: see the key in fVisible.h
// The menu entries keep the names they were first given, hence "Test".

#include "platform/shell/TTrayIcon.h"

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

    // The tray icon, for the reminders and notices shown from it besides the window.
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
