#include "shell/NoTrayFallback.h"

#include "window/fVisible.h"

#include <QCoreApplication>
#include <QEvent>

#include <iostream>
#include <utility>

namespace
{
constexpr std::chrono::milliseconds PollInterval{100};
}

NoTrayFallback::NoTrayFallback(TViewableForm* window, std::chrono::milliseconds grace,
                               TrayThere trayThere, QObject* parent)
    : QObject(parent), window_(window), trayThere_(std::move(trayThere)),
      deadline_(std::chrono::steady_clock::now() + grace)
{
    connect(&poll_, &QTimer::timeout, this, &NoTrayFallback::checkForTray);
    poll_.start(PollInterval);
    checkForTray();
}

void NoTrayFallback::checkForTray()
{
    if (trayThere_()) {
        poll_.stop();
        return;
    }
    if (std::chrono::steady_clock::now() < deadline_)
        return;
    poll_.stop();
    std::cerr << QCoreApplication::applicationName().toStdString()
              << ": no notification area on this desktop; showing the reminder window instead, "
                 "and hiding it ends the program\n";
    window_->installEventFilter(this);
    window_->Show();
}

bool NoTrayFallback::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, because quitting closes the window and so hides it again.
    if (watched == window_ && event->type() == QEvent::Hide && !trayThere_())
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}
