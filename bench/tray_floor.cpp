// The floor for the start-up benchmark: the least a Qt program that lives in
// the notification area does. An application, one tray icon, one hidden
// widget, and the event loop.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap picture(32, 32);
    picture.fill(Qt::darkGray);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip(QStringLiteral("Floor"));
    icon.show();
    const QWidget hidden;
    return QApplication::exec();
}
