/*
 * Checks the card list model through its rows and the signals a view would get from it. Each test
 * fills a model, sets spies on it only afterwards so that the filling is not counted, makes one
 * change, and compares both the headers left and the row ranges announced. Headers are compared as
 * bytes, and equal headers may stand in several rows, so rows are told apart by position.
 */
#include "window/CardListModel.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

using Positions = std::vector<std::size_t>;
// Lets QtTest carry the type in a data column; it has to stand at global scope, before the first
// addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(Positions)

namespace
{

// Copies each header into a string of its own, so the result can be compared whole with an
// expected list.
std::vector<std::string> Headers(const CardListModel& model)
{
    std::vector<std::string> headers;
    for (int row = 0; row < model.rowCount(); ++row)
        headers.emplace_back(model.header(row));
    return headers;
}

} // namespace

class TestCardListModel final : public QObject
{
    Q_OBJECT
private slots:
    void removingTouchesOnlyThoseRows_data();
    void removingTouchesOnlyThoseRows();
    void appendingAddsOneRowAtTheEnd();
    void appendingAllIsOneInsertion_data();
    void appendingAllIsOneInsertion();
    void rowsShowTheirHeaderAndKeepItsBytes();
};

void TestCardListModel::removingTouchesOnlyThoseRows_data()
{
    QTest::addColumn<Positions>("positions");
    QTest::addColumn<QStringList>("left");
    // The other "[A] 1" stays: a row goes by its position, not by its header.
    QTest::newRow("first") << Positions{0} << QStringList{"[B] 2", "[C] 3", "[A] 1", "[D] 4"};
    QTest::newRow("last") << Positions{4} << QStringList{"[A] 1", "[B] 2", "[C] 3", "[A] 1"};
    // Positions count in the list as it was before the call. Once row 0 is gone the second "[A] 1"
    // has moved from 3 to 2, and taking 3 literally then would remove "[D] 4" instead.
    QTest::newRow("twins, as the store reports them")
        << Positions{0, 3} << QStringList{"[B] 2", "[C] 3", "[D] 4"};
    QTest::newRow("none") << Positions{}
                          << QStringList{"[A] 1", "[B] 2", "[C] 3", "[A] 1", "[D] 4"};
}

void TestCardListModel::removingTouchesOnlyThoseRows()
{
    QFETCH(Positions, positions);
    QFETCH(QStringList, left);

    CardListModel model;
    for (const char* header : {"[A] 1", "[B] 2", "[C] 3", "[A] 1", "[D] 4"})
        model.append(header);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.removeRowsAt(positions);

    std::vector<std::string> expected;
    for (const QString& header : left)
        expected.push_back(header.toStdString());
    QCOMPARE(Headers(model), expected);
    // A reset would make a view forget its selection and current row, so removal must be told row
    // by row.
    QCOMPARE(reset.count(), 0);
    // One signal for each position, and none for an empty list. Arguments 1 and 2 are the first
    // and last row removed; being equal, each signal covers a single row.
    QCOMPARE(removed.count(), int(positions.size()));
    for (const QList<QVariant>& signal : removed)
        QCOMPARE(signal.at(1).toInt(), signal.at(2).toInt());
}

void TestCardListModel::appendingAddsOneRowAtTheEnd()
{
    CardListModel model;
    model.append("[A] 1");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.append("[B] 2");
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    QCOMPARE(inserted.first().at(2).toInt(), 1);
    QCOMPARE(Headers(model), (std::vector<std::string>{"[A] 1", "[B] 2"}));
}

void TestCardListModel::appendingAllIsOneInsertion_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("whole") << false;
    QTest::newRow("fill failing after two") << true;
}

// The rows come after those already there; a failing fill keeps what it
// handed over, as the card list keeps what was listed before a read failed.
void TestCardListModel::appendingAllIsOneInsertion()
{
    QFETCH(bool, fails);

    CardListModel model;
    // With a row already there the insertion must start at row 1, which tells appending from
    // filling anew.
    model.append("[A] 1");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    bool thrown = false;
    try {
        model.appendAll([&](PackedTexts& headers) {
            headers.append("[B] 2");
            headers.append("[C] 3");
            if (fails)
                throw std::runtime_error("read failed");
            headers.append("[D] 4");
        });
    } catch (const std::runtime_error&) {
        thrown = true;
    }

    // The exception must come through appendAll() to the caller, not be swallowed once the rows
    // are kept.
    QCOMPARE(thrown, fails);
    const int added = fails ? 2 : 3;
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    // The new rows start at 1, so the last one is 1 + added - 1 = added: row 2 when the fill
    // fails, row 3 when it is whole.
    QCOMPARE(inserted.first().at(2).toInt(), added);
    std::vector<std::string> expected{"[A] 1", "[B] 2", "[C] 3", "[D] 4"};
    // Cuts the list to the old row and those added: 3 entries drop "[D] 4", 4 keep it.
    expected.resize(1 + added);
    QCOMPARE(Headers(model), expected);
}

void TestCardListModel::rowsShowTheirHeaderAndKeepItsBytes()
{
    CardListModel model;
    // The length is given because the text holds a zero byte; built from the pointer alone, the
    // string would end after "[x".
    const std::string withNul("[x\0y] 1", 7);
    model.append("[Caf\xc3\xa9] 1");
    model.append(withNul);
    model.append("");
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("[Caf\u00e9] 1"));
    QCOMPARE(std::string(model.header(1)), withNul);
    // An empty header still takes up a row of its own.
    QCOMPARE(model.header(2).size(), std::size_t(0));
    // Three rows end at index 2, so this index is invalid and has no data.
    QVERIFY(!model.index(3).data().isValid());
    QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsEditable));
}

QTEST_MAIN(TestCardListModel)
#include "tst_cardlistmodel.moc"
