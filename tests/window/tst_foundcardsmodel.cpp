#include "tests/store/CardFolder.h"
#include "window/CardBook.h"
#include "window/CardListModel.h"
#include "window/FoundCardsModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTest>

#include <memory>

using L = QList<QByteArray>;

namespace
{

// Cards given as header and body bytes, the body as the file holds it.
struct Card {
    QByteArray header;
    QByteArray body;
};
using Cards = QList<Card>;

// A card file of these cards, and its list and finder, checked by Qt's model
// tester at every change.
struct Finding {
    explicit Finding(const Cards& cards, bool withBodies = true)
    {
        QByteArray bytes;
        for (const Card& card : cards) {
            bytes += card.header + "\r\n" + card.body;
            if (!card.body.endsWith("\r\n"))
                bytes += "\r\n";
        }
        folder.write(bytes);
        book.open();
        if (withBodies)
            finder.readBodies();
    }
    L shown() const
    {
        L headers;
        for (int row = 0; row < finder.rowCount(); ++row) {
            const std::string_view header = list.header(finder.cardRow(finder.index(row, 0)));
            headers << QByteArray(header.data(), qsizetype(header.size()));
        }
        return headers;
    }

    CardFolder folder;
    CardBook book{folder.data()};
    CardListModel& list = *book.cards();
    FoundCardsModel finder{&book};
    QAbstractItemModelTester tester{&finder,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};
};

const Cards Sample{
    {"[Anna] 2001/05/14", "Call about the CAR\r\nBring the papers\r\n"},
    {"[Bob] 2001/05/15", "Birthday on Friday"},
    {"[Caf\xc3\xa9] 2001/05/16", "R\xc3\xa9union \xc3\xa0 9h"},
    {"[Dora] 2001/05/17", "Gr\xfc\xdf"
                          "e aus K\xf6ln"},        // Windows-1252
    {"[Ed] 2001/05/18", "Kelvin: 3 \xe2\x84\xaa"}, // U+212A folds to k
};

} // namespace

class TestFoundCardsModel final : public QObject
{
    Q_OBJECT

private slots:
    void findShowsTheCardsThatHoldTheText_data()
    {
        QTest::addColumn<QString>("sought");
        QTest::addColumn<L>("shown");

        const L all{"[Anna] 2001/05/14", "[Bob] 2001/05/15", "[Caf\xc3\xa9] 2001/05/16",
                    "[Dora] 2001/05/17", "[Ed] 2001/05/18"};
        QTest::newRow("nothing sought") << QString() << all;
        QTest::newRow("in a header, other case") << "BOB" << L{"[Bob] 2001/05/15"};
        QTest::newRow("in a body, other case") << "about the car" << L{"[Anna] 2001/05/14"};
        QTest::newRow("in every header") << "2001/05" << all;
        QTest::newRow("on a later body line") << "PAPERS" << L{"[Anna] 2001/05/14"};
        QTest::newRow("across two lines") << "car\nbring" << L{"[Anna] 2001/05/14"};
        QTest::newRow("not across header and body") << "14call" << L{};
        QTest::newRow("no line holds a CR") << "car\rbring" << L{};
        QTest::newRow("UTF-8, other case")
            << QString::fromUtf8("CAF\xc3\x89") << L{"[Caf\xc3\xa9] 2001/05/16"};
        QTest::newRow("Windows-1252, other case")
            << QString::fromUtf8("K\xc3\x96LN") << L{"[Dora] 2001/05/17"};
        QTest::newRow("ASCII in a card that is not") << "union" << L{"[Caf\xc3\xa9] 2001/05/16"};
        QTest::newRow("a sign that folds to ASCII")
            << QString::fromUtf8("3 \xe2\x84\xaa") << L{"[Ed] 2001/05/18"};
        QTest::newRow("ASCII folded from a sign") << "3 k" << L{"[Ed] 2001/05/18"};
        QTest::newRow("not ASCII, in no plain card")
            << QString::fromUtf8("\xc3\xa9") << L{"[Caf\xc3\xa9] 2001/05/16"};
        QTest::newRow("nowhere") << "zebra" << L{};
    }

    void findShowsTheCardsThatHoldTheText()
    {
        QFETCH(QString, sought);
        QFETCH(L, shown);
        Finding finding(Sample);
        finding.finder.find(sought);
        QCOMPARE(finding.shown(), shown);
        QCOMPARE(finding.finder.finding(), !sought.isEmpty());
    }

    // Until the bodies are read, a card is found by its header only.
    void withoutBodiesHeadersAreFound()
    {
        Finding finding(Sample, false);
        finding.finder.find("friday");
        QCOMPARE(finding.shown(), L{});
        finding.finder.find(QString::fromUtf8("CAF\xc3\x89"));
        QCOMPARE(finding.shown(), L{"[Caf\xc3\xa9] 2001/05/16"});
    }

    // The card chosen stays chosen while it is shown, wherever its row
    // moves, and is no longer chosen once it is not.
    void theChoiceFollowsItsCard()
    {
        Finding finding(Sample);
        QItemSelectionModel selection(&finding.finder);
        selection.setCurrentIndex(finding.finder.index(4, 0), QItemSelectionModel::ClearAndSelect);
        finding.finder.find("2001");
        QCOMPARE(selection.selectedIndexes().size(), 1);
        finding.finder.find("kelvin");
        QCOMPARE(selection.currentIndex().row(), 0);
        QCOMPARE(finding.finder.cardRow(selection.selectedIndexes().value(0)), 4);
        finding.finder.find("bob");
        QVERIFY(selection.selectedIndexes().isEmpty());
        finding.finder.find({});
        QCOMPARE(finding.finder.rowCount(), 5);
    }

    // While finding, cards that come are shown when their header holds the
    // text, in list order, and cards that go leave the rows after them in
    // order; the model tester checks every signal on the way.
    void cardsComeAndGoWhileFinding()
    {
        Finding finding(Sample);
        finding.finder.find("2001/05/1");
        finding.list.insertAt(1, "[New] 2001/05/19");
        finding.list.insertAt(0, "[Other] 2002");
        finding.list.append("[Last] 2001/05/19");
        QCOMPARE(finding.shown(), (L{"[Anna] 2001/05/14", "[New] 2001/05/19", "[Bob] 2001/05/15",
                                     "[Caf\xc3\xa9] 2001/05/16", "[Dora] 2001/05/17",
                                     "[Ed] 2001/05/18", "[Last] 2001/05/19"}));
        finding.list.removeRowsAt({0, 2, 4});
        QCOMPARE(finding.shown(), (L{"[Anna] 2001/05/14", "[Bob] 2001/05/15", "[Dora] 2001/05/17",
                                     "[Ed] 2001/05/18", "[Last] 2001/05/19"}));
        // The bodies stayed with their cards.
        finding.finder.find("friday");
        QCOMPARE(finding.shown(), L{"[Bob] 2001/05/15"});
        finding.finder.find(QString::fromUtf8("K\xc3\x96LN"));
        QCOMPARE(finding.shown(), L{"[Dora] 2001/05/17"});
    }

    // Read anew, the list is searched by headers until the bodies are read
    // again, with the text sought kept.
    void readingAnewKeepsTheTextSought()
    {
        Finding finding(Sample);
        finding.finder.find("bob");
        finding.list.replaceAll([](PackedTexts& headers) {
            headers.append("[Bob] 2001/05/15");
            headers.append("[Bobby] 1");
            headers.append("[Cy] 2");
        });
        QCOMPARE(finding.shown(), (L{"[Bob] 2001/05/15", "[Bobby] 1"}));
        finding.finder.find("friday");
        QCOMPARE(finding.shown(), L{});
    }
};

QTEST_GUILESS_MAIN(TestFoundCardsModel)
#include "tst_foundcardsmodel.moc"
