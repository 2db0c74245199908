/*
 * Paints one of two pictures cut from a glyph strip: the second at rest, the first under the
 * pointer or while pressed. Enter and leave events keep the hover flag, and QAbstractButton keeps
 * the down state.
 */
#include "TTransparentButton.h"

#include <QPainter>

TTransparentButton::TTransparentButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TTransparentButton::setGlyph(const QImage& strip)
{
    colour_ = strip.copy(0, 0, 16, 16);
    grey_ = strip.copy(16, 0, 16, 16);
    update();
}

TTransparentButton::Look TTransparentButton::look() const
{
    // Tested first, so a press wins over hover.
    if (isDown())
        return Look::Pressed;
    return hovered_ ? Look::Hover : Look::Rest;
}

void TTransparentButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    QAbstractButton::enterEvent(event);
    update();
}

void TTransparentButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    QAbstractButton::leaveEvent(event);
    update();
}

void TTransparentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pressing moves the picture from (4, 2) to (5, 3).
    const int shift = look() == Look::Pressed ? 1 : 0;
    painter.drawImage(4 + shift, 2 + shift, look() == Look::Rest ? grey_ : colour_);
}
