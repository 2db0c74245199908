#include "platform/dialogs/ErrorBox.h"
#include "platform/io/InOutError.h"
#include "platform/io/UserDataFolder.h"
#include "platform/shell/DefaultTitle.h"
#include "platform/shell/TJustOne32.h"
#include "platform/shell/TrayHostWatch.h"
#include "reminders/AskWhenToRemind.h"
#include "reminders/DesktopNotifications.h"
#include "reminders/ReminderCardMarks.h"
#include "reminders/ReminderService.h"
#include "reminders/TimerFdClock.h"
#include "reminders/TrayNotifier.h"
#include "resources/Pictures.h"
#include "shell/ApplicationOnBus.h"
#include "shell/MergeNotices.h"
#include "shell/NoTrayFallback.h"
#include "shell/ProgramCommands.h"
#include "shell/QuitOnSignals.h"
#include "shell/StartOptions.h"
#include "shell/TrayT1.h"
#include "shell/WindowIconOnFirstShow.h"
#include "window/CardBook.h"
#include "window/CardListModel.h"
#include "window/CardRoutine.h"
#include "window/fVisible.h"

#include <QApplication>

#include <chrono>
#include <iostream>
#include <memory>

namespace
{

// How long a tray host may take to appear: one that starts with the desktop
// while the program is started by hand, and a panel at login, which starts
// beside the program and may well come up later.
constexpr std::chrono::seconds TrayHostGrace{3};
constexpr std::chrono::seconds TrayHostGraceAtLogin{120};
// Window managers draw a window's icon at most this high; launchers take the
// larger pictures from the installed icons. A window carries the icon at
// each of its sizes, and the two largest alone would cost more memory than
// all the rest of the icon work.
constexpr int LargestWindowIcon = 64;

QStringList ArgumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    // Read before the lock is taken, so a card typed slowly holds up no start.
    const StartOptions options(CommandLine::Parse(ArgumentsOf(argc, argv)), std::cin);
    if (const std::optional<int> exitCode = options.endAtOnce())
        return *exitCode;
    // An earlier copy is found before anything else exists, so a second
    // start ends without a window, a tray icon or a touch of the card file.
    const TJustOne32 JustOne321(DefaultTitle(ExecutablePath()));
    if (const std::optional<int> exitCode =
            options.endBeside(JustOne321.AlreadyRunning(), argc, argv))
        return *exitCode;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tindalor"));
    // Before any window: Wayland compositors take a window's app id from it
    // when the window is made, and find the program's icon and name by it.
    QApplication::setDesktopFileName(QStringLiteral(TINDALOR_APP_ID));
    const WindowIconOnFirstShow windowIcon(ProgramIcon(LargestWindowIcon));
    QApplication::setQuitOnLastWindowClosed(false);
    const QuitOnSignals quitOnSignals({SIGTERM, SIGINT, SIGHUP});

    // Qt settles on one kind of tray for the whole run when its first tray
    // icon is made, so the tray form is made only once a tray host is there;
    // the program shows no window meanwhile. The tray works from the moment
    // its form exists, before the reminder window is made (while a start-up
    // error box is open, say); a click then has nothing to show yet, so the
    // two are joined only once both exist.
    const bool atLogin = options.atLogin();
    const TrayHostWatch trayHostWatch(SessionTrayKinds(), QDBusConnection::sessionBus());
    std::unique_ptr<TForm1> Form1;
    trayHostWatch.whenFound(&trayHostWatch, [&] { Form1 = std::make_unique<TForm1>(); });
    CardBook cards(UserDataFolder(), UserStateFolder());
    // Reminders are told, and merges noticed, whether the window is shown or not.
    DesktopNotifications desktopNotices(QDBusConnection::sessionBus());
    TrayNotifier trayNotices;
    MergeNotices mergeNotices(desktopNotices, trayNotices);
    QObject::connect(&cards, &CardBook::merged, &mergeNotices, &MergeNotices::merged);
    QObject::connect(&cards, &CardBook::copyLeft, &mergeNotices, &MergeNotices::copyLeft);

    // Opened before the window is made, merging the conflict copies left
    // while the program was not running; a failure is shown and the program
    // runs on with the cards read so far.
    RunCardRoutine([&] { cards.open(); }, nullptr);
    TViewableForm ViewableForm(&cards);
    const NoTrayFallback noTrayFallback(
        &ViewableForm, atLogin ? TrayHostGraceAtLogin : TrayHostGrace, trayHostWatch);

    TimerFdClock clock;
    const auto joinTray = [&] {
        QObject::connect(Form1.get(), &TForm1::showRequested, &ViewableForm, &TViewableForm::Show);
        trayNotices.useIcon(Form1->trayIcon());
    };
    ReminderService reminders(cards.fileName(), clock, desktopNotices, trayNotices,
                              [&](const std::string& header) { return cards.bodyOf(header); });
    reminders.keepBaseAt(cards.reminderBaseFile());
    const ReminderCardMarks cardMarks(reminders);
    cards.cards()->setMarks(&cardMarks);
    QObject::connect(&reminders, &ReminderService::showCard, &ViewableForm,
                     &TViewableForm::ShowCard);
    QObject::connect(&reminders, &ReminderService::failed,
                     [](const InOutError& error) { ShowErrorBox(error); });
    cards.setKeeper(&reminders);
    QObject::connect(
        &ViewableForm, &TViewableForm::remindMeRequested, &reminders,
        [&](const std::string& header) { AskWhenToRemind(reminders, header, &ViewableForm); });
    trayHostWatch.whenFound(&trayHostWatch, joinTray);
    reminders.start();
    ProgramCommands commands(ViewableForm, cards);
    const ApplicationOnBus applicationOnBus(commands, QDBusConnection::sessionBus());
    if (options.command())
        commands.run(*options.command());

    return quitOnSignals.Arrived() ? 0 : QApplication::exec();
}
