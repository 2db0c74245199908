#pragma once

#include <QListView>

// A list box of rows of one height that lays out nothing. The row at a
// height is a division and the rows drawn are the ones in view, so showing,
// scrolling and choosing cost the same at ten rows as at a million, where
// the list view it stands on would first lay out every row.
//
// It scrolls by whole rows; every row is as wide as the view, or as the last
// row asks to be, whichever is wider. It takes a list view's place, with its
// selection, keys, and what it gives assistive technology, but none of its
// other modes.
class UniformListView final : public QListView
{
    Q_OBJECT
public:
    explicit UniformListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    int rowCount() const;
    int topRow() const;
    // Rows that fit the viewport whole, at least one.
    int rowsInView() const;
    int rowHeight() const { return rowSize_.height(); }
    int rowWidth() const;
    // The row at a height in the viewport, which may lie past the last row.
    int rowAt(int y) const;
    QModelIndex rowIndex(int row) const;
    QRect rowRect(int row) const;

    // The size every row takes, from the last row's size hint, as a list
    // view with uniform item sizes takes it; taken anew at each layout.
    QSize rowSize_;
};
