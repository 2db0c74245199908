/*
 * Checks that FileLock keeps out a second holder in the same process and in another one, which
 * mode its lock file gets, and what a missing folder leads to. Failures are read as codes through
 * CodeOfAcquiring, where 0 means that the lock was taken.
 */
#include "platform/io/FileLock.h"
#include "platform/io/InOutError.h"
#include "tests/platform/io/ErrorCode.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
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
        // Declared outside the block so that it outlives first, whose destructor lets go of the
        // lock at the closing brace.
        FileLock second;
        {
            FileLock first;
            QCOMPARE(CodeOfAcquiring(first, path_), 0);
            QVERIFY(first.held());
            QCOMPARE(CodeOfAcquiring(second, path_), InOutError::HeldByOtherCopy);
            QVERIFY(!second.held());
            // Acquiring again a lock the object already holds succeeds, and the refused attempt in
            // between has not disturbed it.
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
            // Ends the child without running destructors, so its copy of dir_ doesn't delete the
            // folder the parent still uses.
            _exit(CodeOfAcquiring(theirs, path_));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit status means something only if the child ended by itself, so this comes first.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), InOutError::HeldByOtherCopy);
    }

    // Made under the usual umask, the lock file is still the user's only;
    // one that was there keeps its mode.
    void aLockFileMadeIsPrivate_data()
    {
        QTest::addColumn<int>("existingMode");
        QTest::addColumn<int>("expected");

        // A mode of -1 stands for no file made beforehand.
        QTest::newRow("made") << -1 << 0600;
        QTest::newRow("there, 0644") << 0644 << 0644;
    }

    void aLockFileMadeIsPrivate()
    {
        QFETCH(int, existingMode);
        QFETCH(int, expected);
        // Named after the row, so the file of one row is not there for the other.
        const std::string path =
            dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".lock"))
                .toStdString();
        if (existingMode >= 0) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            // The umask can take bits from the mode given to open but not from fchmod, so the file
            // has exactly the row's mode.
            QVERIFY(fd >= 0 && ::fchmod(fd, mode_t(existingMode)) == 0 && ::close(fd) == 0);
        }
        // This umask leaves the owner's bits alone and would let others read a file made with
        // 0666, as 0644. It is put back before the first comparison, since a failed QCOMPARE
        // returns from the test.
        const mode_t previous = ::umask(022);
        FileLock lock;
        const int code = CodeOfAcquiring(lock, path);
        ::umask(previous);
        QCOMPARE(code, 0);
        struct stat status = {};
        QCOMPARE(::stat(path.c_str(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), expected);
    }

    void aMissingFolderIsReported()
    {
        FileLock lock;
        // The folder is not there, and acquiring must report that and leave the lock not held.
        QCOMPARE(CodeOfAcquiring(
                     lock, dir_.filePath(QStringLiteral("gone/cards.txt.lock")).toStdString()),
                 InOutError::FileNotFound);
        QVERIFY(!lock.held());
    }
};

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
