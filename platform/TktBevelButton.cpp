/*
 * Draws an outline and a centred caption, and moves the outer bevel state with the pointer: raised
 * on enter, none on leave, lowered on a left press, raised on its release.
 */
#include "TktBevelButton.h"

#include <QMouseEvent>
#include <QPainter>

TktBevelButton::TktBevelButton(const QString& caption, QWidget* parent) : QAbstractButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
}

void TktBevelButton::enterEvent(QEnterEvent* event)
{
    outerBevel_ = Bevel::Raised;
    QAbstractButton::enterEvent(event);
    update();
}

void TktBevelButton::leaveEvent(QEvent* event)
{
    outerBevel_ = Bevel::None;
    QAbstractButton::leaveEvent(event);
    update();
}

void TktBevelButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        outerBevel_ = Bevel::Lowered;
    QAbstractButton::mousePressEvent(event);
    update();
}

void TktBevelButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        outerBevel_ = Bevel::Raised;
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void TktBevelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen reaches one pixel past the rectangle's size, so a 20-wide button passes 19
    // to cover columns 0 to 19.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
