#include "platform/controls/TLabel3D.h"

#include <QEvent>
#include <QPainter>

namespace
{
// The highlight copy lies this far right and down of the caption.
constexpr QPoint HighlightOffset(1, 1);
} // namespace

TLabel3D::TLabel3D(const QString& caption, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(caption);
}

QSize TLabel3D::sizeHint() const
{
    const QSize extent = fontMetrics().size(Qt::TextSingleLine, text());
    return extent + QSize(HighlightOffset.x(), HighlightOffset.y());
}

// WORKAROUND: measuring the caption starts the font machinery, which a label in a window
// that stays hidden never needs. Polishing is no later point: Qt polishes
// every new widget from the event loop, shown or not.
bool TLabel3D::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        fitToCaption();
    return QLabel::event(event);
}

// Follows the window's font when that is set while the label is shown.
void TLabel3D::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && isVisible())
        fitToCaption();
    QLabel::changeEvent(event);
}

// A fixed size keeps the label fitted to its caption whatever size its window
// gives it.
void TLabel3D::fitToCaption()
{
    setFixedSize(sizeHint());
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect place(QPoint(0, 0), fontMetrics().size(Qt::TextSingleLine, text()));
    // Button highlight maps to QPalette::Light, window text to WindowText.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(place.translated(HighlightOffset), Qt::AlignLeft | Qt::AlignTop, text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(place, Qt::AlignLeft | Qt::AlignTop, text());
}
