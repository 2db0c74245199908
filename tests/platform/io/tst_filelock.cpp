#include "ErrorCode.h"
#include "FileLock.h"
#include "InOutError.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

int CodeOfAcquiring(FileLock& lock, const std::string& path)
{
    return CodeOf([&] { lock.acquire(path); });
}

} // namespace

class TestFileLock final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string path_;

private slots:
    void init() { path_ = dir_.filePath(QStringLiteral("cards.txt.lock")).toStdString(); }

    void aSecondHolderIsRefusedUntilTheFirstLetsGo()
    {
        FileLock second;
        {
            FileLock first;
            QCOMPARE(CodeOfAcquiring(first, path_), 0);
            QVERIFY(first.held());
            QCOMPARE(CodeOfAcquiring(second, path_), InOutError::kHeldByOtherCopy);
            QVERIFY(!second.held());
            QCOMPARE(CodeOfAcquiring(first, path_), 0);
        }
        QCOMPARE(CodeOfAcquiring(second, path_), 0);
        QVERIFY(second.held());
    }

    void anotherProcessIsRefused()
    {
        FileLock mine;
        QCOMPARE(CodeOfAcquiring(mine, path_), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            FileLock theirs;
            _exit(CodeOfAcquiring(theirs, path_));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), InOutError::kHeldByOtherCopy);
    }

    void aMissingFolderIsReported()
    {
        FileLock lock;
        QCOMPARE(CodeOfAcquiring(
                     lock, dir_.filePath(QStringLiteral("gone/cards.txt.lock")).toStdString()),
                 InOutError::kFileNotFound);
        QVERIFY(!lock.held());
    }
};

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
