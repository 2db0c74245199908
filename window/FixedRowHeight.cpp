/*
 * Keeps the width the base delegate asks for and replaces only the height.
 */
#include "window/FixedRowHeight.h"

FixedRowHeight::FixedRowHeight(int height, QObject* parent)
    : QStyledItemDelegate(parent), height_(height)
{
}

QSize FixedRowHeight::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
}
