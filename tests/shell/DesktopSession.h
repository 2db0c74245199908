#pragma once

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
    // empty value stands for an unset variable to Qt). The session owns it.
    QProcess* startProgram(const QString& path, const QProcessEnvironment& overrides = {});
    // Sets a variable for the programs started from now on, over the
    // session's own settings.
    void setProgramVariable(const QString& name, const QString& value);

    // The locale every program of the session runs in.
    static QString localeName();
    // A folder of the session for files a test makes.
    QString folder() const;
    QString cardFile() const;
    QByteArray cardFileBytes() const;
    // Writes the card file, making its folders; false on failure.
    bool writeCardFile(const QByteArray& bytes) const;

    // The mapped windows of a process, embedded ones included.
    QList<WindowId> visibleWindows(qint64 pid) const;
    // Whether a window sits inside another window (a tray) rather than on
    // the screen itself.
    bool isEmbedded(WindowId window) const;
    // The process's mapped window with this caption on the screen itself, or 0.
    WindowId topLevelWindow(qint64 pid, const QString& caption) const;
    // The process's icon docked in the tray, or 0.
    WindowId trayIconOf(qint64 pid) const;
    // A left click in the middle of the process's docked icon.
    void clickTrayIcon(qint64 pid) const;
    QString windowName(WindowId window) const;
    QRect geometry(WindowId window) const;
    QPoint mousePosition() const;
    // What the window shows on the screen, or a null picture.
    QImage picture(WindowId window) const;

    void click(WindowId window, QPoint at, int button = 1) const;
    void type(const QString& text) const;
    void key(const QString& keys) const;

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
