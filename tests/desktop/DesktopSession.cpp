/*
 * Gives a test an X display and a home folder of its own, starts programs there and handles their
 * windows from outside as a user would. startDisplay() comes first, since the display number it
 * stores goes into the environment of the tray host, the programs and the command-line tools.
 * Windows are found by process id through xdotool, then told apart by caption and by whether
 * another window holds them. Most of the queries go through tool(), whose empty answer on failure
 * turns into 0, an empty list or an empty rectangle, so callers poll until something appears.
 */
#include "tests/desktop/DesktopSession.h"

#include "tests/desktop/ChildProcess.h"
#include "tests/store/CardFilePath.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

namespace
{

constexpr int ToolTimeoutMs = 10000;

// Reads "KEY=value" lines, as xdotool's --shell output gives them.
int ShellValue(const QString& output, const QString& key)
{
    // With MultilineOption, ^ and $ match at each line, so the key has to be the whole name before
    // the equals sign. For "X=10" followed by "Y=-5", the key Y gives -5.
    const QRegularExpression line(QStringLiteral("^%1=(-?\\d+)$").arg(key),
                                  QRegularExpression::MultilineOption);
    // A missing key captures nothing and gives 0, which a caller cannot tell from a real 0.
    return line.match(output).captured(1).toInt();
}

} // namespace

const QString DesktopSession::WindowCaption = QStringLiteral("OLM' Desktop Tindalor");
const QString DesktopSession::ErrorBoxCaption = QStringLiteral("Tindalor");

DesktopSession::DesktopSession()
{
    for (const char* sub : {"home", "data", "run", "tmp", "config", "cache", "files"})
        QDir(home_.path()).mkpath(QString::fromLatin1(sub));
    // This becomes the programs' XDG_RUNTIME_DIR, which must be open to its owner alone.
    QFile::setPermissions(home_.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

DesktopSession::~DesktopSession()
{
    // Programs end before the tray host and the display, so they can close down while their X
    // connection still works.
    for (auto& program : programs_)
        EndChildProcess(*program);
    stopTrayHost();
    stopDisplay();
}

bool DesktopSession::startDisplay()
{
    server_ = MakeChildProcess();
    // Keeps the server's messages on standard error out of the line that carries the display
    // number.
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd picks a free display and writes its number when it is ready.
    // -noreset: by default the server resets when its last client leaves,
    // and refuses whoever connects meanwhile, as the tray host may while a
    // probe that looked for its panel is leaving.
    server_->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QDeadlineTimer deadline(Timeout);
    // Waits for a whole line, since part of a number would name another display.
    // waitForReadyRead() also fails when the server could not be started or has exited.
    while (!server_->canReadLine()) {
        if (deadline.hasExpired() || !server_->waitForReadyRead(deadline.remainingTime()))
            return false;
    }
    // The server writes a bare number: "99" and a line break become ":99".
    display_ = QLatin1Char(':') + QString::fromLatin1(server_->readLine().trimmed());
    return true;
}

void DesktopSession::stopDisplay()
{
    if (server_)
        EndChildProcess(*server_);
}

bool DesktopSession::startTrayHost()
{
    trayHost_ = MakeChildProcess();
    trayHost_->setProcessEnvironment(toolEnvironment());
    trayHost_->start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"),
                      QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32")});
    if (!trayHost_->waitForStarted(Timeout))
        return false;
    QDeadlineTimer deadline(Timeout);
    // A started process is not yet a usable tray, so this polls until its panel window is visible.
    // A search that fails gives the same empty answer as one that finds nothing, and both mean try
    // again.
    while (
        tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--classname"), QStringLiteral("panel")})
            .isEmpty()) {
        if (deadline.hasExpired() || trayHost_->state() != QProcess::Running) {
            qWarning() << "tray host did not come up:" << trayHost_->readAllStandardError();
            return false;
        }
        // Handles events while waiting, which lets QProcess notice that the tray host has exited
        // and so lets state() change.
        QTest::qWait(50);
    }
    return true;
}

void DesktopSession::stopTrayHost()
{
    if (trayHost_)
        EndChildProcess(*trayHost_);
}

void DesktopSession::setSessionBus(const QString& address)
{
    sessionBus_ = address;
}

QProcess* DesktopSession::startProgram(const QString& path, const QProcessEnvironment& overrides,
                                       const QStringList& arguments)
{
    // Unlike the tools, programs start from the test's own environment. The variables removed
    // below would tie them to the desktop the test is run from, or, with LANGUAGE, override the
    // locale set here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"SESSION_MANAGER", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE",
                             "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    const QString locale = localeName() + QStringLiteral(".UTF-8");
    const std::pair<const char*, QString> settings[] = {
        {"DISPLAY", display_},
        {"QT_QPA_PLATFORM", QStringLiteral("xcb")},
        {"HOME", home_.filePath(QStringLiteral("home"))},
        {"XDG_DATA_HOME", dataFolder()},
        {"XDG_RUNTIME_DIR", home_.filePath(QStringLiteral("run"))},
        {"XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config"))},
        {"XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache"))},
        {"TMPDIR", home_.filePath(QStringLiteral("tmp"))},
        // Without a bus of the session's own, none at all: the tray is the X
        // one, and nothing is started on demand.
        {"DBUS_SESSION_BUS_ADDRESS",
         sessionBus_.isEmpty()
             ? QStringLiteral("unix:path=") + home_.filePath(QStringLiteral("no-bus"))
             : sessionBus_},
        {"LANG", locale},
        {"LC_ALL", locale},
    };
    // Three layers, each replacing the one before: these settings, then the session's program
    // variables, then the overrides of this one start. A QT_QPA_PLATFORM given through
    // setProgramVariable() thus replaces "xcb", and one in overrides replaces both.
    for (const auto& [name, value] : settings)
        environment.insert(QString::fromLatin1(name), value);
    environment.insert(programVariables_);
    for (const QString& name : overrides.keys())
        environment.insert(name, overrides.value(name));

    auto program = MakeChildProcess();
    program->setProcessEnvironment(environment);
    program->start(path, arguments);
    // The session keeps the process and ends it in its destructor; the caller only borrows the
    // pointer. The program may not be running yet at this point, as start() does not wait for it.
    programs_.push_back(std::move(program));
    return programs_.back().get();
}

QProcess* DesktopSession::startInTray(const QString& path, const QProcessEnvironment& overrides)
{
    QProcess* program = startProgram(path, overrides);
    // Has to come before the search for the icon, because processId() is 0 until the process has
    // started.
    if (!program->waitForStarted(Timeout)) {
        qWarning() << path << "did not start:" << program->errorString();
        return nullptr;
    }
    if (!QTest::qWaitFor([&] { return trayIconOf(program->processId()) != 0; }, Timeout)) {
        qWarning() << "the program's icon did not dock in the tray:"
                   << program->readAllStandardError();
        // The program is not ended here: it stays with the session and may still be running after
        // a null result.
        return nullptr;
    }
    return program;
}

WindowId DesktopSession::showWindowFromTray(qint64 pid) const
{
    // Looked up first because clickTrayIcon() takes it for granted that there is an icon.
    if (trayIconOf(pid) == 0) {
        qWarning() << "the program has no icon in the tray to click";
        return 0;
    }
    clickTrayIcon(pid);
    WindowId window = 0;
    // The condition stores what it finds in window, so after a timeout window is still 0 and that
    // is what the caller gets.
    if (!QTest::qWaitFor([&] { return (window = reminderWindow(pid)) != 0; }, Timeout))
        qWarning() << "the reminder window did not come up from the tray icon";
    return window;
}

// Affects programs started after the call; those already running keep the environment they had. A
// second value for the same name replaces the first.
void DesktopSession::setProgramVariable(const QString& name, const QString& value)
{
    programVariables_.insert(name, value);
}

QString DesktopSession::localeName()
{
    return QStringLiteral("en_GB");
}

QByteArray DesktopSession::shortDate(const QDate& date)
{
    // Uses the locale that startProgram() gives the programs, so that a test can compare the date
    // with what a program wrote, whatever the locale of the machine.
    return QLocale(localeName()).toString(date, QLocale::ShortFormat).toUtf8();
}

QString DesktopSession::folder() const
{
    return home_.filePath(QStringLiteral("files"));
}

QString DesktopSession::dataFolder() const
{
    return home_.filePath(QStringLiteral("data"));
}

QString DesktopSession::cardFile() const
{
    return CardFilePath(dataFolder());
}

QByteArray DesktopSession::cardFileBytes() const
{
    return ReadCardFile(dataFolder());
}

QString DesktopSession::reminderFile() const
{
    return QFileInfo(cardFile()).dir().filePath(QStringLiteral("reminders.txt"));
}

bool DesktopSession::writeCardFile(const QByteArray& bytes) const
{
    QFile file(cardFile());
    // The folder is made first, since open() does not create missing ones. Opening for writing
    // alone empties an existing file, and a short write counts as failure.
    return QDir().mkpath(QFileInfo(file).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

QList<WindowId> DesktopSession::visibleWindows(qint64 pid) const
{
    QList<WindowId> windows;
    const QString found =
        tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(pid)});
    // The ids come one a line; with no visible window the output is empty and so is the list.
    for (const QString& id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows.append(id.toULongLong());
    return windows;
}

bool DesktopSession::isEmbedded(WindowId window) const
{
    const QString tree =
        tool(QStringLiteral("xwininfo"),
             {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(window)});
    // For a top-level window the text after the id starts with "(the root window)"; for a docked
    // icon it describes the tray's window instead.
    const QRegularExpression parentLine(QStringLiteral("Parent window id: \\S+ (.*)$"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch parent = parentLine.match(tree);
    // A window that is already gone gives no parent line and counts as not embedded. The test
    // relies on no window manager putting frames around windows, because a framed window has a
    // parent other than the root too.
    return parent.hasMatch() && !parent.captured(1).contains(QLatin1String("(the root window)"));
}

WindowId DesktopSession::topLevelWindow(qint64 pid, const QString& caption) const
{
    for (const WindowId window : visibleWindows(pid)) {
        // The caption has to match in full. Embedded windows are passed over so that a tray icon
        // with the same caption is not taken for the window itself.
        if (windowName(window) == caption && !isEmbedded(window))
            return window;
    }
    return 0;
}

WindowId DesktopSession::reminderWindow(qint64 pid) const
{
    return topLevelWindow(pid, WindowCaption);
}

WindowId DesktopSession::errorBox(qint64 pid) const
{
    return topLevelWindow(pid, ErrorBoxCaption);
}

void DesktopSession::clickTrayIcon(qint64 pid, int button) const
{
    const WindowId icon = trayIconOf(pid);
    const QRect place = geometry(icon);
    // The point is relative to the icon, so only its size matters and not its place on the screen:
    // a 24 by 24 icon is clicked at 12, 12.
    click(icon, {place.width() / 2, place.height() / 2}, button);
}

WindowId DesktopSession::trayIconOf(qint64 pid) const
{
    // Docking puts the icon inside the tray's window, so the first visible window of the process
    // that is embedded is taken for it. 0 means it has not docked.
    for (const WindowId window : visibleWindows(pid)) {
        if (isEmbedded(window))
            return window;
    }
    return 0;
}

WindowId DesktopSession::popupOf(qint64 pid) const
{
    const WindowId icon = trayIconOf(pid);
    for (const WindowId window : visibleWindows(pid)) {
        // Whatever is neither the icon nor the reminder window counts, an error box included.
        // Without an icon, icon is 0 and rules nothing out.
        if (window != icon && windowName(window) != WindowCaption)
            return window;
    }
    return 0;
}

QString DesktopSession::windowName(WindowId window) const
{
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowname"), QString::number(window)});
}

QRect DesktopSession::geometry(WindowId window) const
{
    const QString shell =
        tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                         QStringLiteral("--shell"), QString::number(window)});
    // When the tool fails, all four values are 0 and the rectangle is empty.
    return {ShellValue(shell, QStringLiteral("X")), ShellValue(shell, QStringLiteral("Y")),
            ShellValue(shell, QStringLiteral("WIDTH")),
            ShellValue(shell, QStringLiteral("HEIGHT"))};
}

QPoint DesktopSession::mousePosition() const
{
    const QString shell = tool(QStringLiteral("xdotool"),
                               {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    return {ShellValue(shell, QStringLiteral("X")), ShellValue(shell, QStringLiteral("Y"))};
}

QImage DesktopSession::picture(WindowId window) const
{
    // Does not go through tool(), which decodes the output as UTF-8 and trims it; either would
    // spoil the bytes of a picture.
    QProcess grabber;
    grabber.setProcessEnvironment(toolEnvironment());
    grabber.start(QStringLiteral("import"),
                  {QStringLiteral("-window"), QString::number(window), QStringLiteral("png:-")});
    if (!grabber.waitForFinished(ToolTimeoutMs)) {
        grabber.kill();
        grabber.waitForFinished();
        return {};
    }
    // Gives a null image when the output is not a PNG, as when the window no longer exists.
    return QImage::fromData(grabber.readAllStandardOutput(), "PNG");
}

void DesktopSession::click(WindowId window, QPoint at, int button) const
{
    // Move and click go in one xdotool run, which carries them out in order, so the click lands
    // where the pointer was just put.
    tool(QStringLiteral("xdotool"),
         {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
          QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
          QString::number(button)});
}

void DesktopSession::type(const QString& text) const
{
    // No window is named, so the keys go to whichever has the focus; call focus() first. The delay
    // is in milliseconds between keystrokes.
    tool(QStringLiteral("xdotool"),
         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void DesktopSession::key(const QString& keys) const
{
    tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void DesktopSession::focus(WindowId window) const
{
    // --sync waits until the window really has the focus, so that a type() or key() right after it
    // does not go elsewhere. windowfocus asks the X server directly and needs no window manager.
    tool(QStringLiteral("xdotool"),
         {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

QString DesktopSession::tool(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.start(program, arguments);
    // The exit code is not looked at: xdotool's search, for one, reports finding nothing as a
    // failure, and here that is simply an empty answer. A tool that cannot be started or takes too
    // long gives the same.
    if (!process.waitForFinished(ToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // Without the trim, the closing line break would keep a window name from ever equaling a
    // caption.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QProcessEnvironment DesktopSession::toolEnvironment() const
{
    // Built from nothing, so the tools reach the session's display and see none of the variables
    // set for programs.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("HOME"), home_.filePath(QStringLiteral("home")));
    return environment;
}
