#include "tests/desktop/WestonDisplay.h"

#include "tests/desktop/ChildProcess.h"
#include "tests/desktop/DesktopSession.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace
{
const QString SocketName = QStringLiteral("wayland-tests");
}

WestonDisplay::WestonDisplay()
{
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

WestonDisplay::~WestonDisplay()
{
    if (weston_)
        EndChildProcess(*weston_);
}

QString WestonDisplay::socket() const
{
    return runtime_.filePath(SocketName);
}

QString WestonDisplay::log() const
{
    return runtime_.filePath(QStringLiteral("weston.log"));
}

bool WestonDisplay::start()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), runtime_.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    weston_ = MakeChildProcess();
    weston_->setProcessEnvironment(environment);
    // --idle-time=0: the headless screen never blanks, which would stop
    // drawing and so the frames Qt waits for.
    weston_->start(QStringLiteral("weston"),
                   {QStringLiteral("--backend=headless-backend.so"),
                    QStringLiteral("--socket=") + SocketName, QStringLiteral("--idle-time=0"),
                    QStringLiteral("--no-config"), QStringLiteral("--width=1024"),
                    QStringLiteral("--height=768"),
                    // Its own messages and every client's requests go to a
                    // file, which weston never waits for as it would for a
                    // full pipe.
                    QStringLiteral("--logger-scopes=log,proto"), QStringLiteral("--log=") + log()});
    if (!weston_->waitForStarted(DesktopSession::Timeout))
        return false;
    if (!QTest::qWaitFor(
            [&] { return QFileInfo(socket()).exists() || weston_->state() != QProcess::Running; },
            DesktopSession::Timeout) ||
        weston_->state() != QProcess::Running) {
        QFile messages(log());
        messages.open(QIODevice::ReadOnly);
        qWarning() << "weston did not come up:" << weston_->readAllStandardError()
                   << messages.readAll();
        return false;
    }
    return true;
}

QProcessEnvironment WestonDisplay::programEnvironment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // A full path: the program keeps the runtime folder of its own session.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket());
    environment.insert(QStringLiteral("DISPLAY"), QString());
    // In the sanitizer build a leak fails the program's exit, and Qt's
    // Wayland platform leaves some of libwayland's objects behind.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("print_suppressions=0:suppressions=" WAYLAND_LEAKS));
#ifdef SANITIZER_PRELOAD
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SANITIZER_PRELOAD));
#endif
    return environment;
}

QStringList WestonDisplay::appIds() const
{
    QFile requests(log());
    if (!requests.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression setAppId(QStringLiteral("\\.set_app_id\\(\"([^\"]*)\"\\)"));
    QStringList ids;
    for (auto match = setAppId.globalMatch(QString::fromUtf8(requests.readAll())); match.hasNext();)
        ids << match.next().captured(1);
    return ids;
}
