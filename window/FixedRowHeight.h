#pragma once

#include <QStyledItemDelegate>

// Draws list rows of one fixed height, whatever height the font would ask for.
class FixedRowHeight : public QStyledItemDelegate
{
    Q_OBJECT
public:
    FixedRowHeight(int height, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height_;
};
