#include "window/ActivationWithinProgram.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

ActivationWithinProgram::ActivationWithinProgram(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused)
            focusLastHere_ = focused == window_->windowHandle();
    });
}

// WORKAROUND: Qt announces the new focus window only after the activation,
// so focusLastHere_ still says where the focus came from.
bool ActivationWithinProgram::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::ActivationChange &&
        window_->isActiveWindow()) {
        if (!activatedBefore_ || !focusLastHere_)
            emit activated();
        activatedBefore_ = true;
    }
    return QObject::eventFilter(watched, event);
}
