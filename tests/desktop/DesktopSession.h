#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using WindowId = quint64;

// A desktop of its own for driving the real program as a person would: a
// virtual X display, a tray host, a temporary home, and xdotool as the hands.
// Everything it starts is ended with it.
class DesktopSession final
{
public:
    // How long a test waits for a program, a tray host or a window to come
    // up, or for the program to answer.
    static constexpr int Timeout = 20000;
    // The captions of the reminder window and of the program's error box.
    static const QString WindowCaption;
    static const QString ErrorBoxCaption;

    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool startDisplay();
    void stopDisplay();
    // Starts the tray host and waits until its panel is on the screen.
    bool startTrayHost();
    void stopTrayHost();

    // The session bus that programs started from now on use; by default
    // they have none.
    void setSessionBus(const QString& address);
    // Starts a program on the display, with the session's home, data
    // folder, runtime folder and a fixed locale, then the overrides (an
    // empty value stands for an unset variable to Qt), and these arguments.
    // The session owns it.
    QProcess* startProgram(const QString& path, const QProcessEnvironment& overrides = {},
                           const QStringList& arguments = {});
    // Starts a program as startProgram does and waits until its icon is
    // docked in the tray; null, with the reason on the test's log, when it
    // does not get there.
    QProcess* startInTray(const QString& path, const QProcessEnvironment& overrides = {});
    // Clicks the process's docked icon and waits until the reminder window
    // is on the screen; the window, or 0 with the reason on the test's log.
    WindowId showWindowFromTray(qint64 pid) const;
    // Sets a variable for the programs started from now on, over the
    // session's own settings.
    void setProgramVariable(const QString& name, const QString& value);

    // The locale every program of the session runs in.
    static QString localeName();
    // A date as the program stamps it in that locale.
    static QByteArray shortDate(const QDate& date);
    // A folder of the session for files a test makes.
    QString folder() const;
    // The programs' data folder, and the card file in it: its bytes, or
    // NoCardFile.
    QString dataFolder() const;
    QString cardFile() const;
    QByteArray cardFileBytes() const;
    // The reminder file beside the card file.
    QString reminderFile() const;
    // Writes the card file, making its folders; false on failure.
    bool writeCardFile(const QByteArray& bytes) const;

    // The mapped windows of a process, embedded ones included.
    QList<WindowId> visibleWindows(qint64 pid) const;
    // Whether a window sits inside another window (a tray) rather than on
    // the screen itself.
    bool isEmbedded(WindowId window) const;
    // The process's mapped window with this caption on the screen itself, or 0.
    WindowId topLevelWindow(qint64 pid, const QString& caption) const;
    // The process's reminder window or error box on the screen, or 0.
    WindowId reminderWindow(qint64 pid) const;
    WindowId errorBox(qint64 pid) const;
    // The process's icon docked in the tray, or 0.
    WindowId trayIconOf(qint64 pid) const;
    // The process's window that is neither its docked icon nor its reminder
    // window, such as a menu or the icon's message; or 0.
    WindowId popupOf(qint64 pid) const;
    // A click in the middle of the process's docked icon, with the left
    // button unless another is given.
    void clickTrayIcon(qint64 pid, int button = 1) const;
    QString windowName(WindowId window) const;
    QRect geometry(WindowId window) const;
    QPoint mousePosition() const;
    // What the window shows on the screen, or a null picture.
    QImage picture(WindowId window) const;

    void click(WindowId window, QPoint at, int button = 1) const;
    void type(const QString& text) const;
    void key(const QString& keys) const;
    // Gives window the keyboard focus back, as a window manager does when a
    // dialog of the window closes; the session has none.
    void focus(WindowId window) const;

    // What the session's helpers run with: the display, the home, the path.
    QProcessEnvironment toolEnvironment() const;

private:
    QString tool(const QString& program, const QStringList& arguments) const;

    QTemporaryDir home_;
    QString display_;
    QString sessionBus_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> trayHost_;
    QProcessEnvironment programVariables_;
    std::vector<std::unique_ptr<QProcess>> programs_;
};
