/*
 * Follows a reminder from the service to the row that shows it: ReminderCardMarks puts the
 * schedule into words, CardListModel hands them out through its roles, and ReminderMark paints the
 * clock. Tests change reminders through the service or by writing reminders.txt behind its back.
 * init builds folder, clock, service, marks and book in order of dependence and starts the service
 * once the list has its marks; cleanup goes the other way.
 */
#include "reminders/ReminderCardMarks.h"
#include "reminders/ReminderService.h"
#include "tests/platform/io/FileBytes.h"
#include "tests/reminders/FakeNotifier.h"
#include "tests/reminders/SetClock.h"
#include "tests/store/CardFolder.h"
#include "window/CardBook.h"
#include "window/CardListModel.h"
#include "window/FoundCardsModel.h"
#include "window/ReminderMark.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <memory>

using namespace std::chrono_literals;

// Which listed cards have a reminder, and when, as the list shows it: the
// real service on a reminder file the test and another program write.
namespace
{

// 2026-12-16T08:00:00Z, 09:00 in Berlin.
constexpr DueTime T0{std::chrono::seconds(1797408000)};
// Milliseconds within which a change to the file from outside has to show in the list.
constexpr int PickUpMs = 2000;
constexpr int RowHeight = 16;
constexpr int RowWidth = 205;

const std::string Anna = "[Anna] 2001/05/14";
const std::string Bob = "[Bob] 2001/05/15";

} // namespace

class TestReminderCardMarks final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The file holds UTC while the words show local time, so the zone is fixed for the whole
        // run; tzset makes the C library read the variable again. 08:00Z is then 09:00 in
        // December.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    }

    void init()
    {
        folder_ = std::make_unique<CardFolder>();
        folder_->write(Lines({Anna.c_str(), "a", Bob.c_str(), "b"}));
        // A day before T0, so the reminders set at T0 or later do not fall due while a test runs.
        clock_ = std::make_unique<SetClock>(T0 - 24h);
        // No notice is expected in these tests, so one notifier serves as both desktop and tray,
        // and a card's body reads as no lines.
        service_ = std::make_unique<ReminderService>(
            folder_->cardPath().toStdString(), *clock_, notifier_, notifier_,
            [](const std::string&) { return std::vector<std::string>(); });
        marks_ = std::make_unique<ReminderCardMarks>(*service_);
        book_ = std::make_unique<CardBook>(folder_->data());
        book_->open();
        list_ = book_->cards();
        list_->setMarks(marks_.get());
        service_->start();
    }

    void cleanup()
    {
        // The book's list points to the marks, the marks refer to the service and the service to
        // the clock, so each goes before what it uses.
        book_.reset();
        marks_.reset();
        service_.reset();
        clock_.reset();
        folder_.reset();
    }

    void wordsInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("words");

        QTest::newRow("British, every year")
            << "en_GB" << int(Repeat::Yearly)
            << QStringLiteral("Reminder: Wed 16 Dec 2026 09:00, every year");
        QTest::newRow("British, once")
            << "en_GB" << int(Repeat::Never) << QStringLiteral("Reminder: Wed 16 Dec 2026 09:00");
        // Day, month and clock format follow the locale, while "Reminder" and the words for the
        // rule stay English.
        QTest::newRow("German, every week")
            << "de_DE" << int(Repeat::Weekly)
            << QStringLiteral("Reminder: Mi. 16 Dez. 2026 09:00, every week");
        QTest::newRow("American, every day")
            << "en_US" << int(Repeat::Daily)
            << QStringLiteral("Reminder: Wed 16 Dec 2026 9:00 AM, every day");
    }

    void wordsInTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, repeat);
        QFETCH(QString, words);
        const auto how = static_cast<Repeat>(repeat);
        // A single time is built with Once; the other values start a rule whose first time is T0,
        // so every row shows the same moment.
        const Schedule when = how == Repeat::Never ? Once(T0) : RepeatingFrom(T0, how);
        QCOMPARE(ReminderCardMarks::describe(when, QLocale(locale)), words);
    }

    void theRowShowsItsReminderAndKeepsItsText()
    {
        service_->setReminder(Anna, RepeatingFrom(T0, Repeat::Yearly));
        const QString words = QStringLiteral("Reminder: Wed 16 Dec 2026 09:00, every year");
        const QModelIndex anna = list_->index(0);
        QCOMPARE(anna.data(Qt::ToolTipRole).toString(), words);
        QCOMPARE(anna.data(Qt::AccessibleDescriptionRole).toString(), words);
        QVERIFY(anna.data(CardListModel::HasReminderRole).toBool());
        // The row's text, and so its accessible name, stay the header line.
        QCOMPARE(anna.data(Qt::DisplayRole).toString(), QString::fromStdString(Anna));
        QVERIFY(!anna.data(Qt::AccessibleTextRole).isValid());

        const QModelIndex bob = list_->index(1);
        // A card without a reminder answers with an invalid value rather than an empty text.
        QVERIFY(!bob.data(Qt::ToolTipRole).isValid());
        QVERIFY(!bob.data(Qt::AccessibleDescriptionRole).isValid());
        QVERIFY(!bob.data(CardListModel::HasReminderRole).toBool());
    }

    void theNotesFollowTheFile()
    {
        // The list the window shows stands on the card list.
        const FoundCardsModel shown(book_.get());
        // The spy sits on the upper model, so it counts only changes that have passed through
        // both.
        QSignalSpy changed(&shown, &QAbstractItemModel::dataChanged);
        service_->setReminder(Bob, Once(T0));
        // One reminder set gives one change, and it is there when setReminder returns, with no
        // wait in between.
        QCOMPARE(changed.size(), 1);
        QVERIFY(list_->index(1).data(CardListModel::HasReminderRole).toBool());

        // Another program takes Bob's reminder away and gives Anna one.
        WriteFileBytes(folder_->programFolder() + QStringLiteral("/reminders.txt"),
                       "2026-12-17T08:00:00Z\t" + QByteArray::fromStdString(Anna) + "\r\n");
        // Only Bob's row is polled: both lines are expected to be taken in by one look at the
        // file, so once his mark has gone Anna's words have to be there.
        QTRY_VERIFY_WITH_TIMEOUT(!list_->index(1).data(CardListModel::HasReminderRole).toBool(),
                                 PickUpMs);
        QCOMPARE(shown.index(0, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Reminder: Thu 17 Dec 2026 09:00"));
        // One change came from setReminder and at least one from the file; how many the second
        // step is told in is left open.
        QVERIFY(changed.size() >= 2);
    }

    // One memory of what can be taken back: the card book's, which keeps the
    // reminder with the delete.
    void takingADeleteBackThroughTheCardBookGivesTheReminderBack()
    {
        // As the book's keeper, the service is told of a delete and can give the reminder back
        // when the delete is undone.
        book_->setKeeper(service_.get());
        const Schedule yearly = RepeatingFrom(T0, Repeat::Yearly);
        service_->setReminder(Anna, yearly);
        book_->remove(0);
        QCOMPARE(service_->reminderOf(Anna), std::nullopt);
        QCOMPARE(list_->rowCount(), 1);
        // Row 0 is Bob's card now, so a mark tied to the row number instead of the card would
        // still show here.
        QVERIFY(!list_->index(0).data(CardListModel::HasReminderRole).toBool());

        QCOMPARE(book_->takeBack(), 0);
        // The whole schedule has to return, its yearly rule included, and not just the next time.
        QCOMPARE(service_->reminderOf(Anna), std::optional<Schedule>(yearly));
        QVERIFY(list_->index(0).data(CardListModel::HasReminderRole).toBool());
        QCOMPARE(list_->index(0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Reminder: Wed 16 Dec 2026 09:00, every year"));
    }

    // The clock is drawn at the row's right end, and only on a card with a
    // reminder; the rest of the row is drawn as before.
    void theMarkSitsAtTheRowsRightEnd()
    {
        service_->setReminder(Anna, Once(T0));
        const QImage anna = Row(0);
        const QImage bob = Row(1);
        // The last 16 columns, 189 to 204, as many as the row is high.
        const int markStart = RowWidth - 16;
        QVERIFY(Differs(anna, bob, markStart, RowWidth));
        // The same row drawn twice has to come out alike here, or the difference found above would
        // say nothing about the mark.
        const QImage bobAgain = Row(1);
        QVERIFY(!Differs(bob, bobAgain, markStart, RowWidth));
        // Ink in the text colour sits in the mark's place.
        bool ink = false;
        // The difference alone could come from a mark in a wrong colour. One pixel of pure black
        // is enough, because smoothed edges leave greys around it.
        for (int x = markStart; x < RowWidth; ++x) {
            for (int y = 0; y < RowHeight; ++y)
                ink = ink || anna.pixelColor(x, y) == QColor(Qt::black);
        }
        QVERIFY(ink);
    }

private:
    // The row drawn by the list's delegate on white, with black text.
    QImage Row(int row) const
    {
        QImage image(RowWidth, RowHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The mark is given this view, so the view is declared first and outlives it.
        QListView view;
        ReminderMark mark(RowHeight, &view);
        QStyleOptionViewItem option;
        // initFrom fills in the view's own rectangle and palette, so the test's values have to be
        // set after it.
        option.initFrom(&view);
        option.rect = QRect(0, 0, RowWidth, RowHeight);
        option.palette.setColor(QPalette::Text, Qt::black);
        option.palette.setColor(QPalette::Base, Qt::white);
        QPainter painter(&image);
        mark.paint(&painter, option, list_->index(row));
        return image;
    }

    // Whether two rows differ anywhere between the columns from and to.
    static bool Differs(const QImage& a, const QImage& b, int from, int to)
    {
        // The column to is left out: from 189 to 205 compares columns 189 to 204.
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < RowHeight; ++y) {
                if (a.pixel(x, y) != b.pixel(x, y))
                    return true;
            }
        }
        return false;
    }

    std::unique_ptr<CardFolder> folder_;
    std::unique_ptr<SetClock> clock_;
    // Not remade by init, so it outlives every service that refers to it.
    FakeNotifier notifier_;
    std::unique_ptr<ReminderService> service_;
    std::unique_ptr<ReminderCardMarks> marks_;
    std::unique_ptr<CardBook> book_;
    // Taken from book_ and good only while that lives; cleanup leaves the pointer as it is and
    // init sets it again.
    CardListModel* list_ = nullptr;
};

QTEST_MAIN(TestReminderCardMarks)
#include "tst_remindercardmarks.moc"
