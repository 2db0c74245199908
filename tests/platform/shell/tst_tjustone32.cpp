/*
 * Checks the per-title lock that TJustOne32 holds for as long as the object lives, and the folder
 * its file goes in. Each test starts with a fresh temporary root and with XDG_RUNTIME_DIR and
 * TMPDIR pointed into it, so locks of earlier tests or of the real session play no part. A test
 * then keeps one object as the first copy, and most probe with short-lived ones as the second. The
 * folder tests put an open, linked or foreign folder in place and look where the lock file turned
 * up, if at all.
 */
#include "platform/shell/TJustOne32.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

enum class Folder { Missing, OpenToOthers, LinkToPrivate, OwnedByAnother };

void AddUnsafeFolderRows()
{
    QTest::addColumn<Folder>("kind");
    QTest::newRow("open to others") << Folder::OpenToOthers;
    QTest::newRow("link to a private folder") << Folder::LinkToPrivate;
    QTest::newRow("owned by another user") << Folder::OwnedByAnother;
}

// The temporary object is gone when this returns, so a free lock is taken and given back by the
// probe itself, and a true result means that someone else holds it.
bool HoldsLock(const std::string& title)
{
    return TJustOne32(title).AlreadyRunning();
}

// Turns path into the kind of folder nobody should keep a lock in.
void MakeUnsafe(const QString& path, Folder kind, const QString& privateTarget)
{
    switch (kind) {
    case Folder::Missing:
        break;
    case Folder::OpenToOthers:
        QVERIFY(QDir().mkpath(path));
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0755) == 0);
        break;
    case Folder::LinkToPrivate:
        QVERIFY(QDir().mkpath(privateTarget));
        QVERIFY(chmod(QFile::encodeName(privateTarget).constData(), 0700) == 0);
        QVERIFY(QFile::link(privateTarget, path));
        break;
    case Folder::OwnedByAnother:
        QVERIFY(QDir().mkpath(path));
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0700) == 0);
        QVERIFY(chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        break;
    }
}

} // namespace

class TestJustOne32 final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void secondCopyIsNoticedWhileFirstRuns();
    void lockIsFreedWhenHolderIsKilled();
    void unsafeRuntimeFolderIsPassedOver_data();
    void unsafeRuntimeFolderIsPassedOver();
    void unsafeFallbackFolderIsRefused_data();
    void unsafeFallbackFolderIsRefused();
    void lockFileLinkIsNotFollowed();

private:
    QString fallbackFolder() const;

    std::unique_ptr<QTemporaryDir> root_;
    QString runtime_;
    QString temp_;
};

void TestJustOne32::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    runtime_ = root_->filePath(QStringLiteral("run"));
    temp_ = root_->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(runtime_));
    QVERIFY(QDir().mkpath(temp_));
    QVERIFY(chmod(QFile::encodeName(runtime_).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_));
    qputenv("TMPDIR", QFile::encodeName(temp_));
}

QString TestJustOne32::fallbackFolder() const
{
    return temp_ + QStringLiteral("/tindalor-") + QString::number(geteuid());
}

void TestJustOne32::secondCopyIsNoticedWhileFirstRuns()
{
    {
        const TJustOne32 first("Tindalor");
        QVERIFY(!first.AlreadyRunning());
        QVERIFY(HoldsLock("Tindalor"));
        // The second copy closing its own handle must not free the first's lock.
        QVERIFY(HoldsLock("Tindalor"));
        QVERIFY2(!HoldsLock("Reminder"), "another title is another lock");
        QVERIFY(QFile::exists(runtime_ + QStringLiteral("/Tindalor.lock")));
    }
    QVERIFY(!HoldsLock("Tindalor"));
}

void TestJustOne32::lockIsFreedWhenHolderIsKilled()
{
    // The child writes one byte once it has tried for the lock, so the parent does not probe too
    // early.
    int ready[2];
    QVERIFY(pipe(ready) == 0);
    const pid_t holder = fork();
    QVERIFY(holder >= 0);
    // The child leaves only by _exit or a signal, so it does not run the parent's Qt teardown or
    // remove the temporary root they share.
    if (holder == 0) {
        const TJustOne32 guard("Tindalor");
        const char taken = guard.AlreadyRunning() ? 'n' : 'y';
        if (write(ready[1], &taken, 1) != 1)
            _exit(1);
        // Keeps guard alive until the signal comes; SIGKILL runs no destructor, so the lock has to
        // go with the process itself.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes read return 0 instead of
    // blocking forever.
    close(ready[1]);
    char taken = 0;
    QCOMPARE(read(ready[0], &taken, 1), ssize_t(1));
    close(ready[0]);
    QCOMPARE(taken, 'y');
    QVERIFY(HoldsLock("Tindalor"));

    kill(holder, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure it has ended, and its open files with it, before the lock
    // is probed again.
    QCOMPARE(waitpid(holder, &status, 0), holder);
    QVERIFY(WIFSIGNALED(status));
    QVERIFY2(!HoldsLock("Tindalor"), "a killed copy must not leave its lock behind");
}

void TestJustOne32::unsafeRuntimeFolderIsPassedOver_data()
{
    AddUnsafeFolderRows();
    // Missing is a row for the runtime folder alone: a missing fallback folder is simply created,
    // as the test below relies on.
    QTest::newRow("missing") << Folder::Missing;
}

void TestJustOne32::unsafeRuntimeFolderIsPassedOver()
{
    QFETCH(Folder, kind);
    if (kind == Folder::OwnedByAnother && geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    const QString unsafe = root_->filePath(QStringLiteral("unsafe-run"));
    const QString linkTarget = root_->filePath(QStringLiteral("private"));
    MakeUnsafe(unsafe, kind, linkTarget);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(unsafe));

    const TJustOne32 first("Tindalor");
    QVERIFY(!first.AlreadyRunning());
    QVERIFY(HoldsLock("Tindalor"));
    QVERIFY(QFile::exists(fallbackFolder() + QStringLiteral("/Tindalor.lock")));
    QVERIFY(!QFile::exists(unsafe + QStringLiteral("/Tindalor.lock")));
    QVERIFY(!QFile::exists(linkTarget + QStringLiteral("/Tindalor.lock")));
    // Masking with the group and other bits leaves nothing for mode 0700, while 0755 would leave
    // read and execute bits.
    QCOMPARE(QFile::permissions(fallbackFolder()) &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                  QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

void TestJustOne32::unsafeFallbackFolderIsRefused_data()
{
    AddUnsafeFolderRows();
}

void TestJustOne32::unsafeFallbackFolderIsRefused()
{
    QFETCH(Folder, kind);
    if (kind == Folder::OwnedByAnother && geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    const QString linkTarget = root_->filePath(QStringLiteral("elsewhere"));
    MakeUnsafe(fallbackFolder(), kind, linkTarget);
    qunsetenv("XDG_RUNTIME_DIR");

    const TJustOne32 first("Tindalor");
    QVERIFY(!first.AlreadyRunning());
    // With no lock taken, neither copy notices the other, so both report that nothing else is
    // running.
    QVERIFY2(!HoldsLock("Tindalor"), "no lock may be kept in a folder others control");
    QVERIFY(!QFile::exists(fallbackFolder() + QStringLiteral("/Tindalor.lock")));
    QVERIFY(!QFile::exists(linkTarget + QStringLiteral("/Tindalor.lock")));
}

void TestJustOne32::lockFileLinkIsNotFollowed()
{
    // Nothing creates victim here, so the link dangles. Creating the lock file through the link
    // would make victim appear, and its absence at the end shows that this did not happen.
    const QString victim = root_->filePath(QStringLiteral("victim"));
    QVERIFY(QFile::link(victim, runtime_ + QStringLiteral("/Tindalor.lock")));

    const TJustOne32 first("Tindalor");
    QVERIFY(!first.AlreadyRunning());
    QVERIFY(!QFile::exists(victim));
}

QTEST_GUILESS_MAIN(TestJustOne32)
#include "tst_tjustone32.moc"
