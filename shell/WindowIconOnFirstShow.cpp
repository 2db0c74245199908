/*
 * Watches the whole application's events until the first decorated window is shown, then takes its
 * filter off and sets the icon, so this happens once.
 */
#include "shell/WindowIconOnFirstShow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

WindowIconOnFirstShow::WindowIconOnFirstShow(QIcon icon, QObject* parent)
    : QObject(parent), icon_(std::move(icon))
{
    qApp->installEventFilter(this);
}

bool WindowIconOnFirstShow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees every event, so the type is tested first. Native window objects get Show
    // too, and the cast below needs a widget.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType type = widget->windowType();
    // The tray icon's window asks the window manager to leave it alone.
    const bool decorated = widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
                           !widget->windowFlags().testFlag(Qt::BypassWindowManagerHint);
    if (decorated) {
        qApp->removeEventFilter(this);
        QApplication::setWindowIcon(icon_);
    }
    return false;
}
