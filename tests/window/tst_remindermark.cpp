#include "window/CardListModel.h"
#include "window/ReminderMark.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>

// The clock a card with a reminder carries at its row's right end, drawn
// into a picture on a light paper with a dark highlight, as a theme may have.
class TestReminderMark final : public QObject
{
    Q_OBJECT
private slots:
    void markStandsOutOnItsRow_data();
    void markStandsOutOnItsRow();
};

void TestReminderMark::markStandsOutOnItsRow_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("plain row") << false;
    QTest::newRow("chosen row") << true;
}

void TestReminderMark::markStandsOutOnItsRow()
{
    QFETCH(bool, chosen);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), true, CardListModel::HasReminderRole);
    constexpr int RowHeight = 13;
    const ReminderMark delegate(RowHeight, nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, RowHeight);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (chosen)
        option.state |= QStyle::State_Selected;
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    option.palette.setColor(QPalette::HighlightedText, Qt::white);

    QImage row(option.rect.size(), QImage::Format_RGB32);
    row.fill(chosen ? option.palette.color(QPalette::Highlight)
                    : option.palette.color(QPalette::Base));
    {
        QPainter painter(&row);
        delegate.paint(&painter, option, model.index(0, 0));
    }

    // The clock's face: nine pixels square, three from the row's right end.
    const QRect face(option.rect.right() - 3 - 9 + 1, option.rect.center().y() - 4, 9, 9);
    int lightest = 0;
    int darkest = 255;
    for (int y = face.top(); y <= face.bottom(); ++y) {
        for (int x = face.left(); x <= face.right(); ++x) {
            const int lightness = QColor(row.pixel(x, y)).lightness();
            lightest = std::max(lightest, lightness);
            darkest = std::min(darkest, lightness);
        }
    }
    // Black on navy, or white on white, would be far less.
    QVERIFY2(lightest - darkest > 128,
             qPrintable(QStringLiteral("lightness %1 to %2").arg(darkest).arg(lightest)));
    // On the chosen row the face keeps the highlight, not a patch of paper.
    const QColor under(row.pixel(face.left(), face.top()));
    QCOMPARE(under, chosen ? option.palette.color(QPalette::Highlight)
                           : option.palette.color(QPalette::Base));
}

QTEST_MAIN(TestReminderMark)
#include "tst_remindermark.moc"
