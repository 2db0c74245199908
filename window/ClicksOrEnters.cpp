/*
 * Sorts a field's events into those that count as the user entering it and those that do not.
 */
#include "window/ClicksOrEnters.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>

bool ClicksOrEnters(const QWidget& field, const QEvent& event)
{
    switch (event.type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    }
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        // Only a left button released inside the field counts; a press dragged out of it does not.
        return mouse.button() == Qt::LeftButton &&
               field.rect().contains(mouse.position().toPoint());
    }
    default:
        return false;
    }
}
