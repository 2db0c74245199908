/*
 * Replaces the list view's layout with arithmetic on a row number, the vertical scroll bar's value
 * and one row size. updateGeometries() takes that size from the last row and sets both scroll bars
 * by it; painting, hit testing, scrolling and selection then work from the same few helpers. Entry
 * points that need a current size run any delayed layout first. The vertical bar counts rows while
 * the horizontal one counts pixels, so vertical distances are multiplied by the row height
 * wherever the base class expects pixels.
 */
#include "window/UniformListView.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

UniformListView::UniformListView(QWidget* parent) : QListView(parent)
{
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
}

int UniformListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int UniformListView::topRow() const
{
    return verticalScrollBar()->value();
}

int UniformListView::rowsInView() const
{
    // Only whole rows count: a viewport 110 pixels high with rows of 20 gives 5. At least one is
    // kept for a viewport lower than a row.
    return std::max(1, viewport()->height() / rowHeight());
}

int UniformListView::rowWidth() const
{
    return std::max(rowSize_.width(), viewport()->width());
}

int UniformListView::rowAt(int y) const
{
    // With row 10 on top and rows of 20 pixels, y = 45 gives 10 + 2 = 12. Division rounds toward
    // zero, so a small negative y would give the top row; callers rule out or clamp negative
    // heights first.
    return topRow() + y / rowHeight();
}

QModelIndex UniformListView::rowIndex(int row) const
{
    return model()->index(row, modelColumn(), rootIndex());
}

QRect UniformListView::rowRect(int row) const
{
    // Rows scrolled out get a rectangle outside the viewport: with row 10 on top and rows of 20
    // pixels, row 8 starts at -40.
    return {-horizontalOffset(), (row - topRow()) * rowHeight(), rowWidth(), rowHeight()};
}

void UniformListView::doItemsLayout()
{
    // Nothing to lay out: a row's place follows from its number.
    QAbstractItemView::doItemsLayout();
}

void UniformListView::updateGeometries()
{
    const int rows = rowCount();
    // An empty list keeps a height of 1, as rowsInView() and rowAt() divide by it.
    rowSize_ = QSize(0, 1);
    if (rows > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex last = rowIndex(rows - 1);
        const QSize hint = itemDelegateForIndex(last)->sizeHint(option, last);
        rowSize_ = QSize(hint.width(), std::max(1, hint.height()));
    }
    const int inView = rowsInView();
    QScrollBar* vertical = verticalScrollBar();
    // The greatest value puts the last row at the bottom: 100 rows with 5 in view scroll from 0 to
    // 95.
    vertical->setRange(0, std::max(0, rows - inView));
    vertical->setPageStep(inView);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, rowSize_.width() - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(rowHeight());
    QAbstractItemView::updateGeometries();
}

// With rows of 20 pixels, a dy of -3 moves the picture up by 60.
void UniformListView::scrollContentsBy(int dx, int dy)
{
    // The vertical scroll bar counts rows; the base scrolls by pixels.
    QAbstractItemView::scrollContentsBy(dx, dy * rowHeight());
}

int UniformListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int UniformListView::verticalOffset() const
{
    return topRow() * rowHeight();
}

bool UniformListView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

QRect UniformListView::visualRect(const QModelIndex& index) const
{
    // What a row asks for is known once a layout asked it.
    const_cast<UniformListView*>(this)->executeDelayedItemsLayout();
    // Only the model column directly under the root is shown; any other index has no place.
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn())
        return {};
    return rowRect(index.row());
}

QModelIndex UniformListView::indexAt(const QPoint& point) const
{
    const_cast<UniformListView*>(this)->executeDelayedItemsLayout();
    if (point.y() < 0)
        return {};
    const int row = rowAt(point.y());
    // A height below the last row gives a row number past the end, which must not reach the model.
    if (row >= rowCount() || !rowRect(row).contains(point))
        return {};
    return rowIndex(row);
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    executeDelayedItemsLayout();
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const int row = index.row();
    const int inView = rowsInView();
    int top = topRow();
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - inView + 1;
        break;
    case PositionAtCenter:
        top = row - inView / 2;
        break;
    // A row already whole in view moves nothing. With rows 10 to 14 in view, row 20 gives a top of
    // 16, the least scroll that shows it.
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + inView)
            top = row - inView + 1;
        break;
    }
    // The top may be negative or too great here; the scroll bar clamps it to its range.
    verticalScrollBar()->setValue(top);
}

QModelIndex UniformListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    executeDelayedItemsLayout();
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, any key starts at the first one.
    if (!current.isValid())
        return rowIndex(0);
    // A page is the rows in view, less the one that stays in sight.
    const int page = std::max(1, rowsInView() - 1);
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Steps past either end stop there: a page down of 4 from row 97 of 100 gives 101, clamped to
    // 99.
    return rowIndex(std::clamp(row, 0, rows - 1));
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    executeDelayedItemsLayout();
    const QRect area = rect.normalized();
    const int first = rowAt(std::max(0, area.top()));
    const int last = std::min(rowCount() - 1, rowAt(std::max(0, area.bottom())));
    QItemSelection selection;
    // A rectangle wholly above the viewport or below the last row leaves the selection empty. It
    // is still passed on, so a command that clears takes effect.
    if (area.bottom() >= 0 && first <= last)
        selection.select(rowIndex(first), rowIndex(last));
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex() || range.left() > modelColumn() ||
            range.right() < modelColumn())
            continue;
        // A range is one block of adjoining rows, so its first and last rectangles span it without
        // a visit to each row. Clipping keeps the region within the viewport.
        region +=
            rowRect(range.top()).united(rowRect(range.bottom())).intersected(viewport()->rect());
    }
    return region;
}

void UniformListView::paintEvent(QPaintEvent* event)
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    const bool mouseHere = viewport()->underMouse() && viewport()->rect().contains(mouse);
    // -1 matches no row, so nothing is drawn as hovered while the mouse is elsewhere.
    const int hovered = mouseHere ? rowAt(mouse.y()) : -1;

    QPainter painter(viewport());
    const QRect area = event->rect();
    // Only rows touching the area to repaint are drawn, and none past the end of the list.
    const int last = std::min(rows - 1, rowAt(std::max(0, area.bottom())));
    for (int row = rowAt(std::max(0, area.top())); row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = rowRect(row);
        // One option serves all rows, so the state starts afresh; otherwise a selected row's flags
        // would carry over to the next.
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool itemEnabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
            if (!itemEnabled)
                option.state &= ~QStyle::State_Enabled;
            // The colour group is set for either case, since a disabled row before this one would
            // leave its group in the shared palette.
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal
                                                            : QPalette::Disabled);
        }
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        if (row == hovered)
            option.state |= QStyle::State_MouseOver;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}
