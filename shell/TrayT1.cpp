/*
 * Puts the icon and its menu into the notification area and sends clicks one of two ways. The icon
 * and "&Show Form" emit showRequested, and whoever is connected shows the window; "&Close" quits
 * the application.
 */
#include "shell/TrayT1.h"

#include "resources/Pictures.h"

#include <QCoreApplication>

// Members are initialised in the order the header declares them, so moving a declaration there
// moves its menu entry.
TForm1::TForm1(QObject* parent)
    : QObject(parent), Test11(PopupMenu1.addAction(QStringLiteral("&Show Form"))),
      Test21(PopupMenu1.addSeparator()), N1(PopupMenu1.addSeparator()),
      Test31(PopupMenu1.addAction(QStringLiteral("&Close"))), TrayIcon1(this)
{
    // Both separators are drawn, one under the other.
    PopupMenu1.setSeparatorsCollapsible(false);
    connect(Test11, &QAction::triggered, this, &TForm1::Test11Click);
    connect(Test31, &QAction::triggered, this, &TForm1::Test31Click);
    connect(&TrayIcon1, &TTrayIcon::OnClick, this, &TForm1::TrayIcon1Click);

    TrayIcon1.setIcon(ProgramIcon());
    TrayIcon1.setHint(QStringLiteral("OLM' Reminder"));
    TrayIcon1.setPopupMenu(&PopupMenu1);
    TrayIcon1.setActive(true);
}

void TForm1::TrayIcon1Click()
{
    emit showRequested();
}

void TForm1::Test11Click()
{
    emit showRequested();
}

void TForm1::Test31Click()
{
    QCoreApplication::quit();
}
