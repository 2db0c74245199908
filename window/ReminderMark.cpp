#include "window/ReminderMark.h"

#include "window/CardListModel.h"

#include <QPainter>

namespace
{

// The clock's face, and its distance from the row's right end.
constexpr int FaceSize = 9;
constexpr int RightMargin = 3;

} // namespace

void ReminderMark::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    FixedRowHeight::paint(painter, option, index);
    if (!index.data(CardListModel::HasReminderRole).toBool())
        return;
    const bool chosen = option.state.testFlag(QStyle::State_Selected);
    const QColor ink = option.palette.color(chosen ? QPalette::HighlightedText : QPalette::Text);
    const QRect face(option.rect.right() - RightMargin - FaceSize + 1,
                     option.rect.center().y() - FaceSize / 2, FaceSize, FaceSize);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row's own background under it, so a long header does not run through.
    painter->fillRect(face.adjusted(-2, 0, 1, 0), chosen ? option.palette.brush(QPalette::Highlight)
                                                         : option.palette.brush(QPalette::Base));
    painter->setPen(QPen(ink, 1));
    painter->drawEllipse(QRectF(face).adjusted(0.5, 0.5, -0.5, -0.5));
    // Hands at three o'clock.
    const QPointF centre = QRectF(face).center();
    painter->drawLine(centre, centre - QPointF(0, FaceSize / 2.0 - 1.5));
    painter->drawLine(centre, centre + QPointF(FaceSize / 2.0 - 2, 0));
    painter->restore();
}
