// Saves a picture of the reminder window, filled with a few sample cards, to
// the PNG file named on the command line. Draws offscreen unless another
// display platform is asked for.
#include "store/CardStore.h"
#include "window/CardBook.h"
#include "window/fVisible.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

struct SampleCard {
    const char* id;
    const char* date;
    std::vector<std::string> lines;
};

const SampleCard SampleCards[] = {
    {"Anna", "2024/05/14", {"Birthday on the 21st.", "Book the table at the harbour."}},
    {"Dentist", "2024/05/15", {"Check-up, Thursday 9:30.", "Bring the insurance card."}},
    {"Car service", "2024/05/20", {"Winter tyres off.", "Ask about the rattle."}},
    {"Library", "2024/05/22", {"Two books due back on Friday."}},
};
// A row counted from zero in the order the cards are added, so 1 is "Dentist".
constexpr int ShownCard = 1;

bool WriteSampleCards(const std::string& folder)
{
    try {
        CardStore store(folder);
        // The file is opened before the first add, as CardBook does too; the headers it reports
        // are of no use here.
        store.OpenCardFile([](const std::string&) {});
        for (const SampleCard& card : SampleCards)
            store.AddCard(card.id, card.date, card.lines);
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot write the sample cards: %s\n", error.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counted after QApplication has taken Qt's own options out of argc and argv, so "-platform
    // xcb out.png" still leaves one argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // Deleted with everything in it when main returns, so the sample cards never mix with real
    // ones.
    QTemporaryDir folder;
    if (!folder.isValid() || !WriteSampleCards(folder.path().toStdString()))
        return 1;

    // Without a state folder the book merges no conflict copies, and open() only lists the cards.
    CardBook cards(folder.path().toStdString());
    cards.open();
    TViewableForm form(&cards);
    form.Show();
    auto* list = form.findChild<QListView*>(QStringLiteral("ListBox1"));
    list->setCurrentIndex(list->model()->index(ShownCard, 0));
    // Lets events already queued by showing and selecting run before the picture is taken.
    QApplication::processEvents();
    // The format is given outright, so the file is a PNG whatever its extension.
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
