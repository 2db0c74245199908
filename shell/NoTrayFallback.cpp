/*
 * Sets a single-shot timer against the watch for a tray host. A host found in time stops the
 * timer; otherwise the window is shown and an event filter turns hiding it into the program's end.
 * A host found later takes the filter off, so hiding only hides again.
 */
#include "shell/NoTrayFallback.h"

#include "platform/shell/TrayHostWatch.h"
#include "window/fVisible.h"

#include <QCoreApplication>
#include <QEvent>

#include <iostream>

NoTrayFallback::NoTrayFallback(TViewableForm* window, std::chrono::milliseconds grace,
                               const TrayHostWatch& trayHost, QObject* parent)
    : QObject(parent), window_(window), trayHost_(trayHost)
{
    grace_.setSingleShot(true);
    connect(&grace_, &QTimer::timeout, this, &NoTrayFallback::showWindow);
    grace_.start(grace);
    trayHost_.whenFound(this, [this] {
        // Stopping a timer that has fired and removing a filter never installed both do nothing,
        // so one callback serves before and after the grace.
        grace_.stop();
        window_->removeEventFilter(this);
    });
}

void NoTrayFallback::showWindow()
{
    std::cerr << QCoreApplication::applicationName().toStdString()
              << ": no notification area on this desktop; showing the reminder window instead, "
                 "and hiding it ends the program\n";
    window_->installEventFilter(this);
    window_->Show();
}

bool NoTrayFallback::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, because quitting closes the window and so hides it again.
    if (watched == window_ && event->type() == QEvent::Hide)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}
