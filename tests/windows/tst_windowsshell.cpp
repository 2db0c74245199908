/*
 * Takes two guards with one title while both live, one with a different title, and one more after
 * their scope has closed, then checks the form of the executable's path and the title derived from
 * it.
 */
#include "platform/shell/DefaultTitle.h"
#include "platform/shell/TJustOne32.h"

#include <QDateTime>
#include <QTest>

// The single-instance guard's named mutex, and the executable's path it is
// named after.
class TestWindowsShell final : public QObject
{
    Q_OBJECT

private slots:
    void aSecondGuardOfTheTitleFindsTheFirst()
    {
        // The current milliseconds make the title differ from run to run, so a guard held by
        // another run is not found by mistake.
        const std::string title =
            "TindalorTest" + std::to_string(QDateTime::currentMSecsSinceEpoch());
        {
            const TJustOne32 first(title);
            QVERIFY(!first.AlreadyRunning());
            const TJustOne32 second(title);
            QVERIFY(second.AlreadyRunning());
            const TJustOne32 other(title + "Other");
            QVERIFY(!other.AlreadyRunning());
        }
        // The mutex goes with its holder.
        const TJustOne32 again(title);
        QVERIFY(!again.AlreadyRunning());
    }

    void theExecutablePathHasForwardSlashes()
    {
        const std::string path = ExecutablePath();
        QVERIFY(path.find('\\') == std::string::npos);
        // Holds only while the test's executable keeps this name.
        QCOMPARE(DefaultTitle(path), std::string("tst_windowsshell"));
    }
};

QTEST_GUILESS_MAIN(TestWindowsShell)
#include "tst_windowsshell.moc"
