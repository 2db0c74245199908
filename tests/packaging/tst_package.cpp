#include "tests/desktop/DesktopSession.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

// The Debian package, built from this build tree, unpacked into a scratch
// root, and its program started there as a user would start it.
namespace
{

constexpr int ToolTimeout = 300000;
// Whether the build's compiler optimizes, which fortifying needs.
constexpr bool Optimized = TINDALOR_OPTIMIZED;

// Runs a tool to its end; false, with what it said, when it fails.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(ToolTimeout) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ') << "failed:\n"
                             << process.readAllStandardOutput() << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

} // namespace

class TestPackage final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dependsOnTheLibrariesItLinks_data();
    void dependsOnTheLibrariesItLinks();
    void installsTheFiles_data();
    void installsTheFiles();
    void carriesTheVersion_data();
    void carriesTheVersion();
    void passesLintianWithEveryHardeningFlag();
    void programIsHardened();
    void installedProgramDocksAndEndsOnSigterm();

private:
    QTemporaryDir scratch_;
    QString package_;
    QString root_;
};

void TestPackage::initTestCase()
{
    QVERIFY(scratch_.isValid());
    const QString config = QStringLiteral(TINDALOR_BUILD_DIR "/CPackConfig.cmake");
    // Under a strict umask, so the modes in the package cannot lean on the
    // packager's.
    const mode_t umask = ::umask(077);
    const bool packed = RunTool("cpack", {"-G", "DEB", "--config", config, "-B", scratch_.path()});
    ::umask(umask);
    QVERIFY(packed);
    const QStringList debs = QDir(scratch_.path()).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    package_ = scratch_.filePath(debs.first());
    root_ = scratch_.filePath("root");
    QVERIFY(RunTool("dpkg-deb", {"-R", package_, root_}));
}

void TestPackage::dependsOnTheLibrariesItLinks_data()
{
    QTest::addColumn<QString>("package");
    QTest::newRow("widgets") << "libqt6widgets6";
    QTest::newRow("d-bus") << "libqt6dbus6";
    QTest::newRow("jpeg") << "libjpeg62-turbo";
    QTest::newRow("c library") << "libc6";
    QTest::newRow("fonts") << "fonts-liberation";
}

void TestPackage::dependsOnTheLibrariesItLinks()
{
    QFETCH(QString, package);
    QByteArray depends;
    QVERIFY(RunTool("dpkg-deb", {"-f", package_, "Depends"}, &depends));
    QVERIFY2(
        QString::fromUtf8(depends).contains(QRegularExpression("(^|, )" + package + "( |,|$)")),
        depends.constData());
}

void TestPackage::installsTheFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << "usr/bin/tindalor";
    QTest::newRow("desktop entry") << "usr/share/applications/org.olm.Tindalor.desktop";
    QTest::newRow("autostart entry") << "etc/xdg/autostart/org.olm.Tindalor.desktop";
    QTest::newRow("metainfo") << "usr/share/metainfo/org.olm.Tindalor.metainfo.xml";
    QTest::newRow("manual") << "usr/share/man/man1/tindalor.1.gz";
    QTest::newRow("copyright") << "usr/share/doc/tindalor/copyright";
    QTest::newRow("changelog") << "usr/share/doc/tindalor/changelog.gz";
    QTest::newRow("icon 16") << "usr/share/icons/hicolor/16x16/apps/org.olm.Tindalor.png";
    QTest::newRow("icon 256") << "usr/share/icons/hicolor/256x256/apps/org.olm.Tindalor.png";
}

void TestPackage::installsTheFiles()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(QDir(root_).filePath(path)).isFile(), qPrintable(path));
}

// Each file that names the version must name the one set in project().
void TestPackage::carriesTheVersion_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("manual") << "usr/share/man/man1/tindalor.1.gz"
                            << "\"Tindalor " TINDALOR_VERSION "\"";
    QTest::newRow("changelog") << "usr/share/doc/tindalor/changelog.gz"
                               << "tindalor (" TINDALOR_VERSION ")";
    QTest::newRow("metainfo") << "usr/share/metainfo/org.olm.Tindalor.metainfo.xml"
                              << "<release version=\"" TINDALOR_VERSION "\"";
    QTest::newRow("control") << "DEBIAN/control"
                             << "\nVersion: " TINDALOR_VERSION "\n";
}

void TestPackage::carriesTheVersion()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QByteArray text;
    QVERIFY(RunTool("zcat", {"-f", QDir(root_).filePath(path)}, &text));
    QVERIFY2(text.contains(expected.toUtf8()), text.constData());
}

// Debian's own checker, with no user's configuration or environment in the
// way; --allow-root only drops its note on running as root, so the result
// is the same for root and for a user. Among its notes, none may say a
// hardening flag is missing; an unoptimized build cannot fortify its calls,
// so there that one is let pass, and the release build is checked in full.
void TestPackage::passesLintianWithEveryHardeningFlag()
{
    QByteArray tags;
    QVERIFY(RunTool("lintian",
                    {"--no-cfg", "--ignore-lintian-env", "--profile", "debian", "--allow-root",
                     "--fail-on", "error,warning", "--display-info", package_},
                    &tags));
    for (const QByteArray& tag : tags.split('\n')) {
        if (!Optimized && tag.contains(" hardening-no-fortify-functions "))
            continue;
        QVERIFY2(!tag.contains(" hardening-"), tag.constData());
    }
}

// Debian's hardening check on the packaged program, fortifying left out as
// above.
void TestPackage::programIsHardened()
{
    QStringList arguments;
    if (!Optimized)
        arguments << "--nofortify";
    arguments << QDir(root_).filePath("usr/bin/tindalor");
    QVERIFY(RunTool("hardening-check", arguments));
}

void TestPackage::installedProgramDocksAndEndsOnSigterm()
{
    DesktopSession session;
    QVERIFY(session.startDisplay());
    QVERIFY(session.startTrayHost());
    QProcess* program = session.startInTray(QDir(root_).filePath("usr/bin/tindalor"));
    QVERIFY(program);

    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    QVERIFY(program->waitForFinished(DesktopSession::Timeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
