/*
 * Checks that FaultSeam makes a chosen call fail or end the process, refuses writes at a path, and
 * can be armed from an environment variable. The tests arm it, make calls through the posix
 * functions and compare the failure code, with 0 for success. Where the process may end, the calls
 * run in a forked child and its exit status is compared instead. The seam's settings outlast a
 * test, so cleanup resets them before the next one opens its file.
 */
#include "platform/io/InOutError.h"
#include "platform/io/PosixCalls.h"
#include "tests/platform/io/ErrorCode.h"
#include "tests/platform/io/FaultSeam.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using PathCall = void (*)(const std::string&);
// Lets a test data column hold a PathCall. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(PathCall)

namespace
{

// Code of the failure the call raised, 0 when it went through.
int CodeOfCall(PathCall call, const std::string& path)
{
    return CodeOf([&] { call(path); });
}

// The tests that count calls use this one, taking it as a single call to the seam.
void StatCall(const std::string& path)
{
    struct stat status = {};
    posix::Stat(path, status);
}

void OpenForWritingCall(const std::string& path)
{
    // Without O_TRUNC, a file that is already there keeps its bytes.
    posix::Close(posix::Open(path, O_WRONLY | O_CREAT, 0666));
}

void OpenForReadingCall(const std::string& path)
{
    posix::Close(posix::Open(path, O_RDONLY));
}

void MakeFolderCall(const std::string& path)
{
    posix::MakeFolder(path);
}

// Runs body in a child process and returns its exit status.
int ExitStatusOfChild(PathCall body, const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body(path);
        // Leaves at once, so the child neither goes on with the remaining tests nor runs the
        // destructors that would remove the shared temporary folder.
        _exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which no exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestFaultSeam final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string file_;

private slots:
    void initTestCase() { file_ = dir_.filePath(QStringLiteral("file.txt")).toStdString(); }
    void init() { OpenForWritingCall(file_); }
    void cleanup()
    {
        FaultSeam::reset();
        ::unsetenv("TINDALOR_FAULT");
    }

    void onlyTheChosenCallFails_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("code");

        QTest::newRow("first, EIO") << 1 << EIO << 1000 + EIO;
        QTest::newRow("second, ENOSPC") << 2 << ENOSPC << 112;
        QTest::newRow("fourth, EACCES") << 4 << EACCES << 5;
    }

    void onlyTheChosenCallFails()
    {
        QFETCH(int, n);
        QFETCH(int, err);
        QFETCH(int, code);

        FaultSeam::failAt(n, err);
        // Going on past n shows that the failure strikes once: with n = 4, calls 1 to 3 and 5 to 6
        // must succeed.
        for (int call = 1; call <= 6; ++call)
            QCOMPARE(CodeOfCall(StatCall, file_), call == n ? code : 0);
    }

    void theChosenCallEndsTheProcess()
    {
        // Arming happens inside the body, so only the child's copy of the seam is set. The lambda
        // captures nothing, which lets it convert to a PathCall.
        const auto secondCallExits = [](const std::string& path) {
            FaultSeam::exitAt(2);
            StatCall(path);
            StatCall(path);
        };
        QCOMPARE(ExitStatusOfChild(secondCallExits, file_), FaultSeam::ExitStatus);

        // One call short of the armed one, the child must reach its normal end with status 0.
        const auto thirdCallNeverComes = [](const std::string& path) {
            FaultSeam::exitAt(3);
            StatCall(path);
            StatCall(path);
        };
        QCOMPARE(ExitStatusOfChild(thirdCallNeverComes, file_), 0);
    }

    void refusedWritesStandForAReadOnlyPlace_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<PathCall>("call");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("code");

        // The cells must have exactly the column's type; a bare function name would be deduced as
        // a function type rather than a PathCall.
        const PathCall writes = OpenForWritingCall;
        const PathCall reads = OpenForReadingCall;
        const PathCall makesFolder = MakeFolderCall;
        QTest::newRow("the file, written") << "file.txt" << writes << "file.txt" << 5;
        QTest::newRow("the file, read") << "file.txt" << reads << "file.txt" << 0;
        // A longer name that merely starts with the refused path must stay writable, here and in
        // the subway.txt row.
        QTest::newRow("a name that only begins alike")
            << "file.txt" << writes << "file.txt.lock" << 0;
        QTest::newRow("inside the folder") << "sub" << writes << "sub/new.txt" << 5;
        QTest::newRow("the folder made") << "sub" << makesFolder << "sub" << 5;
        QTest::newRow("beside the folder") << "sub" << writes << "subway.txt" << 0;
    }

    void refusedWritesStandForAReadOnlyPlace()
    {
        QFETCH(QString, refused);
        QFETCH(PathCall, call);
        QFETCH(QString, target);
        QFETCH(int, code);

        // Opening a file doesn't make its parent, so the folder has to exist for the refusal to be
        // the only reason to fail.
        if (target.startsWith(QStringLiteral("sub/")))
            QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("sub")));
        FaultSeam::refuseWrites(dir_.filePath(refused).toStdString(), EACCES);
        QCOMPARE(CodeOfCall(call, dir_.filePath(target).toStdString()), code);
    }

    void armedFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("exitStatus");

        // Call 2 fails with errno 28, ENOSPC on Linux, so the child exits with 112. The last two
        // rows must arm nothing.
        QTest::newRow("failure") << QByteArray("fail:2:28") << 112;
        QTest::newRow("exit") << QByteArray("exit:1") << int(FaultSeam::ExitStatus);
        QTest::newRow("malformed") << QByteArray("fail:2") << 0;
        QTest::newRow("unknown") << QByteArray("crash:1") << 0;
    }

    void armedFromTheEnvironment()
    {
        QFETCH(QByteArray, setting);
        QFETCH(int, exitStatus);

        ::setenv("TINDALOR_FAULT", setting.constData(), 1);
        // The child reports the code of the first failure among three calls.
        const auto threeCalls = [](const std::string& path) {
            FaultSeam::armFromEnvironment();
            // An exit status keeps only eight bits, so a row can expect codes up to 255; 1005
            // would arrive as 237.
            for (int call = 0; call < 3; ++call)
                if (const int code = CodeOfCall(StatCall, path))
                    _exit(code);
        };
        QCOMPARE(ExitStatusOfChild(threeCalls, file_), exitStatus);
    }

    void resetDisarms()
    {
        // Both kinds of fault are armed, and each would hit one of the two calls below if reset
        // left it in place.
        FaultSeam::failAt(1, EIO);
        FaultSeam::refuseWrites(file_, EACCES);
        FaultSeam::reset();
        QCOMPARE(CodeOfCall(StatCall, file_), 0);
        QCOMPARE(CodeOfCall(OpenForWritingCall, file_), 0);
    }
};

QTEST_GUILESS_MAIN(TestFaultSeam)
#include "tst_faultseam.moc"
