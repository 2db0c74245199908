/*
 * Draws a one-line caption from its top-left corner in the window-text colour, sized at
 * construction to the text plus one pixel each way.
 */
#include "TLabel3D.h"

#include <QPainter>

TLabel3D::TLabel3D(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    resize(sizeHint());
}

QSize TLabel3D::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, caption_) + QSize(1, 1);
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, caption_);
}
