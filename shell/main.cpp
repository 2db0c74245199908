#include "CardBook.h"
#include "DefaultTitle.h"
#include "NoTrayFallback.h"
#include "Pictures.h"
#include "QuitOnSignals.h"
#include "TJustOne32.h"
#include "TrayT1.h"
#include "UserDataFolder.h"
#include "fVisible.h"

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
    const TForm1 Form1;
    CardBook cards(UserDataFolder());
    TViewableForm ViewableForm(&cards);
    QObject::connect(&Form1, &TForm1::showRequested, &ViewableForm, &TViewableForm::Show);
    const NoTrayFallback noTrayFallback(&ViewableForm, TrayHostGrace);

    return quitOnSignals.Arrived() ? 0 : QApplication::exec();
}
