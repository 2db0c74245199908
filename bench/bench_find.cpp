// Times the find field of the reminder window: opening it, which reads every
// body once, beside the floor of reading the card file with read and memchr,
// each in a fresh window; then each character typed or erased, from the key
// press until the narrowed list is painted, beside the floor of painting the
// whole list once. Prints figures and the aims; judges nothing.
//
//   bench_find [cards]   (default 100000; run on a display, or with
//                        QT_QPA_PLATFORM=offscreen)

#include "bench/BenchCards.h"
#include "window/CardBook.h"
#include "window/fVisible.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// Narrows step by step to one card, then widens again as characters go.
const char Typed[] = "card0999";
constexpr int Repeats = 5;

using Clock = std::chrono::steady_clock;

double MsOf(const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::size_t cards = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    QTemporaryDir root;
    const std::string data = root.path().toStdString();
    const std::string cardFile = WriteBenchCardFile(data, cards);

    // Each opening in a fresh window, since the bodies are read only once;
    // the floor in turn with it.
    std::vector<double> readFloor;
    std::vector<double> openings;
    std::unique_ptr<CardBook> book;
    std::unique_ptr<TViewableForm> form;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        readFloor.push_back(MsOf([&] { CountLineEnds(cardFile); }));
        form.reset();
        book = std::make_unique<CardBook>(data);
        book->open();
        form = std::make_unique<TViewableForm>(book.get());
        form->Show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return 1;
        openings.push_back(
            MsOf([&] { QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier); }));
    }
    auto* list = form->findChild<QListView*>(QStringLiteral("ListBox1"));
    auto* field = form->findChild<QLineEdit*>(QStringLiteral("FindField"));

    std::vector<double> floor;
    for (int repeat = 0; repeat < Repeats; ++repeat)
        floor.push_back(MsOf([&] { list->viewport()->repaint(); }));
    const double first = MsOf([&] {
        QTest::keyClick(field, Typed[0]);
        list->viewport()->repaint();
    });
    std::vector<double> typed;
    std::vector<double> erased;
    int narrowedTo = 0;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        for (const char* c = Typed + 1; *c; ++c)
            typed.push_back(MsOf([&] {
                QTest::keyClick(field, *c);
                list->viewport()->repaint();
            }));
        narrowedTo = list->model()->rowCount();
        for (const char* c = Typed + 1; *c; ++c)
            erased.push_back(MsOf([&] {
                QTest::keyClick(field, Qt::Key_Backspace);
                list->viewport()->repaint();
            }));
    }
    std::printf("Find on %zu cards (%s), medians of %d runs\n", cards,
                qPrintable(QGuiApplication::platformName()), Repeats);
    std::printf("floor, reading the file:            %8.3f ms\n", Median(readFloor));
    std::printf(
        "opening the field, bodies read:     %8.3f ms, %.2fx the floor (target within 2x)\n",
        Median(openings), Median(openings) / Median(readFloor));
    std::printf("floor, painting the list once:      %8.3f ms\n", Median(floor));
    std::printf("first character:                    %8.3f ms\n", first);
    std::printf(
        "each further character, median:     %8.3f ms, worst %.3f ms (target within 50 ms)\n",
        Median(typed), *std::max_element(typed.begin(), typed.end()));
    std::printf("each character erased, median:      %8.3f ms, worst %.3f ms\n", Median(erased),
                *std::max_element(erased.begin(), erased.end()));
    std::printf("shown after \"%s\": %d cards\n", Typed, narrowedTo);
    return 0;
}
