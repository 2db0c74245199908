// Times the reminder window on card files of 10 to 1,000,000 cards: making it
// (which lists the cards), its first showing until the card list is painted,
// choosing the middle card with a click, and deleting it with the Delete
// button. Prints medians and the ratios of the largest count to the first.
//
//   bench_firstshow [N...]     every count in turn (default 10 10000 100000
//                              1000000), after a warm-up window, so the
//                              figures leave out what any first window of a
//                              process pays (fonts, styles)
//   bench_firstshow --cold N   one window on N cards in a fresh process:
//                              "make ms, show ms" as a user's first click
//                              meets them (for bench_startup.sh)
//
// Run it on a display (bench_startup.sh runs it under Xvfb) or with
// QT_QPA_PLATFORM=offscreen.

#include "bench/BenchCards.h"
#include "window/CardBook.h"
#include "window/fVisible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr int Repeats = 5;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Notes the first paint of a widget.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

template <class Control> Control* Find(const QWidget& form, const char* name)
{
    auto* found = form.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(1);
    }
    return found;
}

struct Times {
    double make = 0;
    double show = 0;
    double select = 0;
    double remove = 0;
};

// Makes the window and shows it; returns when its card list has been painted.
std::unique_ptr<TViewableForm> MakeAndShow(const std::string& dataFolder, Times& times)
{
    Clock::time_point start = Clock::now();
    auto* cards = new CardBook(dataFolder);
    cards->open();
    auto form = std::make_unique<TViewableForm>(cards);
    cards->setParent(form.get());
    times.make = MsSince(start);

    start = Clock::now();
    form->Show();
    // The controls exist from the first showing on; nothing is painted before
    // the window is exposed, which takes a trip through the event loop.
    const PaintWatch watch(Find<QListView>(*form, "ListBox1")->viewport());
    bool late = false;
    QTimer::singleShot(std::chrono::seconds(30), [&late] { late = true; });
    while (!watch.painted && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.show = MsSince(start);
    if (late) {
        std::fprintf(stderr, "the card list was never painted\n");
        std::exit(1);
    }
    return form;
}

// Clicks the middle card, then the Delete button; each is timed with the
// drawing it leaves pending.
void SelectAndDelete(TViewableForm& form, Times& times)
{
    auto* list = Find<QListView>(form, "ListBox1");
    const int rows = list->model()->rowCount();
    const QModelIndex middle = list->model()->index(rows / 2, 0);
    list->scrollTo(middle, QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();

    Clock::time_point start = Clock::now();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(middle).center());
    QCoreApplication::processEvents();
    times.select = MsSince(start);
    if (Find<QPlainTextEdit>(form, "Memo1")->blockCount() != BodyLines) {
        std::fprintf(stderr, "choosing a card did not read its body\n");
        std::exit(1);
    }

    start = Clock::now();
    QTest::mouseClick(Find<QAbstractButton>(form, "ktBevelButton3"), Qt::LeftButton);
    QCoreApplication::processEvents();
    times.remove = MsSince(start);
    if (list->model()->rowCount() != rows - 1) {
        std::fprintf(stderr, "deleting did not remove the card\n");
        std::exit(1);
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Cold(const QTemporaryDir& root, std::size_t cards)
{
    const std::string data = root.filePath(QStringLiteral("data")).toStdString();
    WriteBenchCardFile(data, cards);
    Times times;
    const auto form = MakeAndShow(data, times);
    std::printf("%.3f %.3f\n", times.make, times.show);
    return 0;
}

int Warm(const QTemporaryDir& root, const std::vector<std::size_t>& sizes)
{
    std::vector<std::string> folders;
    for (const std::size_t cards : sizes) {
        folders.push_back(root.filePath(QString::number(cards)).toStdString());
        WriteBenchCardFile(folders.back(), cards);
    }
    {
        Times ignored;
        MakeAndShow(folders.front(), ignored);
    }

    // Sizes in turn, so a busy moment of the machine falls on all alike.
    std::vector<std::vector<Times>> runs(sizes.size());
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        for (std::size_t size = 0; size < sizes.size(); ++size) {
            Times times;
            const auto form = MakeAndShow(folders[size], times);
            SelectAndDelete(*form, times);
            runs[size].push_back(times);
        }
    }

    std::vector<Times> medians;
    for (const auto& sizeRuns : runs) {
        const auto median = [&](double Times::*field) {
            std::vector<double> values;
            for (const Times& t : sizeRuns)
                values.push_back(t.*field);
            return Median(values);
        };
        medians.push_back({median(&Times::make), median(&Times::show), median(&Times::select),
                           median(&Times::remove)});
    }

    std::printf("Reminder window on %s, median of %d runs in turn after a warm-up window\n",
                qPrintable(QGuiApplication::platformName()), Repeats);
    std::printf("%8s %10s %16s %12s %12s\n", "cards", "make ms", "show+paint ms", "select ms",
                "delete ms");
    for (std::size_t size = 0; size < sizes.size(); ++size)
        std::printf("%8zu %10.3f %16.3f %12.3f %12.3f\n", sizes[size], medians[size].make,
                    medians[size].show, medians[size].select, medians[size].remove);
    const Times& few = medians.front();
    const Times& many = medians.back();
    std::printf("%zu cards against %zu: make %.2fx, first showing %.2fx (target within 1.2x), "
                "select %.2fx, delete %.2fx\n",
                sizes[sizes.size() - 1], sizes[0], many.make / few.make, many.show / few.show,
                many.select / few.select, many.remove / few.remove);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--cold"))
        return Cold(root, arguments[2].toULong());
    std::vector<std::size_t> sizes;
    for (qsizetype arg = 1; arg < arguments.size(); ++arg) {
        bool number = false;
        sizes.push_back(arguments[arg].toULong(&number));
        if (!number || sizes.back() == 0) {
            std::fprintf(stderr, "usage: bench_firstshow [--cold N | N...]\n");
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {10, 10000, 100000, 1000000};
    return Warm(root, sizes);
}
