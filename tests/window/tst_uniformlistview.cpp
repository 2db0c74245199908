#include "window/UniformListView.h"

#include <QAbstractListModel>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <memory>
#include <set>

namespace
{

constexpr int RowHeight = 13;

// Rows "row 0", "row 1", ...; it counts every index asked of it, which is
// what laying out a row costs at least.
class CountedRows final : public QAbstractListModel
{
public:
    explicit CountedRows(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : rows_;
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        ++asked;
        return QAbstractListModel::index(row, column, parent);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QStringLiteral("row %1").arg(index.row()) : QVariant();
    }
    mutable long asked = 0;

private:
    int rows_;
};

// Rows of the list's height; it notes every row it paints.
class PaintedRows final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painted.insert(index.row());
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::set<int> painted;
};

// A list box of the window's size on rows of the model, shown.
struct ShownList {
    explicit ShownList(int rows) : model(rows)
    {
        view.setGeometry(400, 40, 205, 233);
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the list was never shown");
        QCoreApplication::processEvents();
    }
    int inView() const { return view.viewport()->height() / RowHeight; }
    int top() const { return view.verticalScrollBar()->value(); }
    QModelIndex row(int row) const { return model.index(row, 0); }
    int chosen() const
    {
        const QModelIndexList selected = view.selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.front().row();
    }

    CountedRows model;
    UniformListView view;
    PaintedRows* delegate = new PaintedRows(&view);
};

} // namespace

class TestUniformListView final : public QObject
{
    Q_OBJECT

private slots:
    void rowsSitOneHeightApart_data();
    void rowsSitOneHeightApart();
    void onlyTheRowsInViewAreLaidOutAndPainted_data();
    void onlyTheRowsInViewAreLaidOutAndPainted();
    void scrollingShowsTheRowWhole_data();
    void scrollingShowsTheRowWhole();
    void keysMoveTheChoice_data();
    void keysMoveTheChoice();
    void steppingPastTheViewScrollsOneRow_data();
    void steppingPastTheViewScrollsOneRow();
    void aClickChoosesTheRowUnderIt_data();
    void aClickChoosesTheRowUnderIt();
    void rowsComingAndGoingMoveTheEnd();
};

void TestUniformListView::rowsSitOneHeightApart_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("ten") << 10;
    QTest::newRow("a million") << 1000000;
}

void TestUniformListView::rowsSitOneHeightApart()
{
    QFETCH(int, rows);
    ShownList list(rows);
    const int width = list.view.viewport()->width();
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(list.view.visualRect(list.row(row)), QRect(0, row * RowHeight, width, RowHeight));
        QCOMPARE(list.view.indexAt({5, row * RowHeight + RowHeight - 1}), list.row(row));
    }
    QVERIFY(!list.view.indexAt({5, -1}).isValid());
    // Past the last row of a short list there is no row.
    QCOMPARE(list.view.indexAt({5, 10 * RowHeight}).isValid(), rows > 10);
}

void TestUniformListView::onlyTheRowsInViewAreLaidOutAndPainted_data()
{
    rowsSitOneHeightApart_data();
}

// Showing, scrolling to the middle and painting ask for a few screens of
// rows, whatever the count; a view that laid out every row would ask for
// each one at least once.
void TestUniformListView::onlyTheRowsInViewAreLaidOutAndPainted()
{
    QFETCH(int, rows);
    ShownList list(rows);
    list.view.scrollTo(list.row(rows / 2), QAbstractItemView::PositionAtTop);
    list.delegate->painted.clear();
    list.view.viewport()->repaint();

    QVERIFY2(list.model.asked < 400, qPrintable(QString::number(list.model.asked)));
    const int top = list.top();
    QCOMPARE(top, std::max(0, std::min(rows / 2, rows - list.inView())));
    QVERIFY(!list.delegate->painted.empty());
    QCOMPARE(*list.delegate->painted.begin(), top);
    QVERIFY(*list.delegate->painted.rbegin() <= top + list.inView());
}

void TestUniformListView::scrollingShowsTheRowWhole_data()
{
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("hint");
    // The top row expected, as a number of rows in view from the row.
    QTest::addColumn<int>("rowsAbove");

    using V = QAbstractItemView;
    QTest::newRow("ensure visible, below") << 0 << 500 << int(V::EnsureVisible) << -1;
    QTest::newRow("ensure visible, above") << 700 << 500 << int(V::EnsureVisible) << 0;
    QTest::newRow("ensure visible, in view") << 495 << 500 << int(V::EnsureVisible) << 5;
    QTest::newRow("at the top") << 0 << 500 << int(V::PositionAtTop) << 0;
    QTest::newRow("at the bottom") << 0 << 500 << int(V::PositionAtBottom) << -1;
    QTest::newRow("at the centre") << 0 << 500 << int(V::PositionAtCenter) << -2;
}

void TestUniformListView::scrollingShowsTheRowWhole()
{
    QFETCH(int, startTop);
    QFETCH(int, row);
    QFETCH(int, hint);
    QFETCH(int, rowsAbove);

    ShownList list(1000000);
    list.view.verticalScrollBar()->setValue(startTop);
    list.view.scrollTo(list.row(row), QAbstractItemView::ScrollHint(hint));
    const int inView = list.inView();
    const int above = rowsAbove == -1 ? inView - 1 : rowsAbove == -2 ? inView / 2 : rowsAbove;
    QCOMPARE(list.top(), row - above);
    QVERIFY(list.view.viewport()->rect().contains(list.view.visualRect(list.row(row))));
}

void TestUniformListView::keysMoveTheChoice_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    // The row chosen after the key, as a number of rows in view from the
    // row it started at (-1: a page up, -2: a page down), or a row itself.
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("pages");

    QTest::newRow("down") << 5 << int(Qt::Key_Down) << 6 << false;
    QTest::newRow("up") << 5 << int(Qt::Key_Up) << 4 << false;
    QTest::newRow("up at the first row") << 0 << int(Qt::Key_Up) << 0 << false;
    QTest::newRow("down at the last row") << 999999 << int(Qt::Key_Down) << 999999 << false;
    QTest::newRow("page down") << 500 << int(Qt::Key_PageDown) << 1 << true;
    QTest::newRow("page up") << 500 << int(Qt::Key_PageUp) << -1 << true;
    QTest::newRow("page up near the first row") << 3 << int(Qt::Key_PageUp) << 0 << false;
    QTest::newRow("end") << 5 << int(Qt::Key_End) << 999999 << false;
    QTest::newRow("home") << 700000 << int(Qt::Key_Home) << 0 << false;
}

void TestUniformListView::keysMoveTheChoice()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    QFETCH(bool, pages);

    ShownList list(1000000);
    list.view.setFocus();
    list.view.setCurrentIndex(list.row(from));
    QTest::keyClick(&list.view, Qt::Key(key));
    // A page is the rows in view but one.
    const int expected = pages ? from + to * (list.inView() - 1) : to;
    QCOMPARE(list.chosen(), expected);
    QVERIFY(list.view.viewport()->rect().contains(list.view.visualRect(list.row(expected))));
}

void TestUniformListView::steppingPastTheViewScrollsOneRow_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("key");
    // The choice starts at the last row in view, else at the first.
    QTest::addColumn<bool>("fromLast");
    // The rows the choice and the view move by.
    QTest::addColumn<int>("step");

    QTest::newRow("down on the last row in view") << 0 << int(Qt::Key_Down) << true << 1;
    QTest::newRow("up on the first row in view") << 500 << int(Qt::Key_Up) << false << -1;
}

// The row chosen is the one just past the view's edge: the view follows it
// by one row, no more.
void TestUniformListView::steppingPastTheViewScrollsOneRow()
{
    QFETCH(int, top);
    QFETCH(int, key);
    QFETCH(bool, fromLast);
    QFETCH(int, step);

    ShownList list(1000);
    list.view.verticalScrollBar()->setValue(top);
    const int from = fromLast ? top + list.inView() - 1 : top;
    list.view.setFocus();
    list.view.setCurrentIndex(list.row(from));
    QCOMPARE(list.top(), top);
    QTest::keyClick(&list.view, Qt::Key(key));
    QCOMPARE(list.chosen(), from + step);
    QCOMPARE(list.top(), top + step);
    QVERIFY(list.view.viewport()->rect().contains(list.view.visualRect(list.row(from + step))));
}

void TestUniformListView::aClickChoosesTheRowUnderIt_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("clickedRow");
    QTest::addColumn<int>("chosen");

    QTest::newRow("first screen") << 100 << 0 << 3 << 3;
    QTest::newRow("scrolled") << 1000000 << 500000 << 3 << 500003;
    QTest::newRow("below the last row") << 10 << 0 << 12 << -1;
}

void TestUniformListView::aClickChoosesTheRowUnderIt()
{
    QFETCH(int, rows);
    QFETCH(int, top);
    QFETCH(int, clickedRow);
    QFETCH(int, chosen);

    ShownList list(rows);
    list.view.verticalScrollBar()->setValue(top);
    QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {},
                      {20, clickedRow * RowHeight + RowHeight / 2});
    QCOMPARE(list.chosen(), chosen);
}

// The scroll range follows the rows, so the last one can still be scrolled
// to after rows come, and the list does not scroll past its end after they go.
void TestUniformListView::rowsComingAndGoingMoveTheEnd()
{
    auto model = std::make_unique<QStringListModel>();
    QStringList rows;
    for (int row = 0; row < 100; ++row)
        rows << QStringLiteral("row %1").arg(row);
    model->setStringList(rows);
    UniformListView view;
    view.setGeometry(0, 0, 205, 233);
    view.setItemDelegate(new PaintedRows(&view));
    view.setModel(model.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int inView = view.viewport()->height() / RowHeight;

    QVERIFY(model->insertRows(100, 50));
    view.scrollTo(model->index(149, 0));
    QCOMPARE(view.verticalScrollBar()->value(), 150 - inView);
    QVERIFY(model->removeRows(10, 130));
    QCoreApplication::processEvents();
    QCOMPARE(view.verticalScrollBar()->maximum(), 20 - inView);
    const int top = view.verticalScrollBar()->value();
    QCOMPARE(top, 20 - inView);
    QCOMPARE(view.indexAt({5, (19 - top) * RowHeight + 1}), model->index(19, 0));
    QVERIFY(!view.indexAt({5, (20 - top) * RowHeight + 1}).isValid());
}

QTEST_MAIN(TestUniformListView)
#include "tst_uniformlistview.moc"
