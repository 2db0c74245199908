#include "platform/dialogs/ErrorBox.h"
#include "platform/io/InOutError.h"
#include "platform/io/UserDataFolder.h"
#include "platform/shell/DefaultTitle.h"
#include "platform/shell/TJustOne32.h"
#include "reminders/AskWhenToRemind.h"
#include "reminders/DesktopNotifications.h"
#include "reminders/ReminderService.h"
#include "reminders/TimerFdClock.h"
#include "reminders/TrayNotifier.h"
#include "resources/Pictures.h"
#include "shell/NoTrayFallback.h"
#include "shell/QuitOnSignals.h"
#include "shell/TrayT1.h"
#include "window/CardBook.h"
#include "window/CardListModel.h"
#include "window/fVisible.h"

#include <QApplication>

#include <chrono>

namespace
{

// How long a tray host that starts with the desktop may take to appear.
constexpr std::chrono::seconds TrayHostGrace{3};
// Window managers draw a window's icon at most this high; launchers take the
// larger pictures from the installed icons.
constexpr int LargestWindowIcon = 64;

// Every window, the tray icon's and the menu's included, carries the
// application's icon at each of its sizes, and the two largest alone would
// cost more memory than all the rest of the icon work.
QIcon WindowIcon(const QIcon& programIcon)
{
    QIcon icon;
    for (const QSize& size : programIcon.availableSizes()) {
        if (size.height() <= LargestWindowIcon)
            icon.addPixmap(programIcon.pixmap(size));
    }
    return icon;
}

// The card's body lines; none for a card the list does not hold.
std::vector<std::string> BodyOf(CardBook& cards, const std::string& header)
{
    std::vector<std::string> lines;
    const int row = cards.cards()->rowOf(header);
    if (row >= 0)
        cards.readBody(
            row, [] {}, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

} // namespace

int main(int argc, char* argv[])
{
    // An earlier copy is found before anything else exists, so a second
    // start ends without a window, a tray icon or a touch of the card file.
    const TJustOne32 JustOne321(DefaultTitle(ExecutablePath()));
    if (JustOne321.AlreadyRunning())
        return 0;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tindalor"));
    QApplication::setWindowIcon(WindowIcon(ProgramIcon()));
    QApplication::setQuitOnLastWindowClosed(false);
    const QuitOnSignals quitOnSignals({SIGTERM, SIGINT, SIGHUP});

    // The tray works from the moment its form exists, before the reminder
    // window is made (while a start-up error box is open, say); a click then
    // has nothing to show yet, so the two are joined only once both exist.
    TForm1 Form1;
    CardBook cards(UserDataFolder());
    TViewableForm ViewableForm(&cards);
    QObject::connect(&Form1, &TForm1::showRequested, &ViewableForm, &TViewableForm::Show);
    const NoTrayFallback noTrayFallback(&ViewableForm, TrayHostGrace);

    // Reminders are told whether the window is shown or not.
    TimerFdClock clock;
    DesktopNotifications desktopNotices(QDBusConnection::sessionBus());
    TrayNotifier trayNotices(Form1.trayIcon());
    ReminderService reminders(cards.fileName(), clock, desktopNotices, trayNotices,
                              [&](const std::string& header) { return BodyOf(cards, header); });
    QObject::connect(&reminders, &ReminderService::showCard, &ViewableForm,
                     &TViewableForm::ShowCard);
    QObject::connect(&reminders, &ReminderService::failed,
                     [](int code) { ShowErrorBox(InOutError(code)); });
    QObject::connect(&cards, &CardBook::deleted, &reminders, &ReminderService::cardsDeleted);
    QObject::connect(&cards, &CardBook::undeleted, &reminders, &ReminderService::cardsRestored);
    QObject::connect(
        &ViewableForm, &TViewableForm::remindMeRequested, &reminders,
        [&](const std::string& header) { AskWhenToRemind(reminders, header, &ViewableForm); });
    reminders.start();

    return quitOnSignals.Arrived() ? 0 : QApplication::exec();
}
