#pragma once

#include "window/FixedRowHeight.h"

// List rows of one fixed height, a card with a reminder carrying a small
// clock at its row's right end, drawn in the row's text colour so the paper
// look and a dark desktop both keep it readable.
class ReminderMark final : public FixedRowHeight
{
    Q_OBJECT
public:
    using FixedRowHeight::FixedRowHeight;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
