#include "shell/MergeNotices.h"
#include "tests/reminders/FakeNotifier.h"

#include <QTest>

// What the user is told of a merge: once, the counts each in its place, on
// the desktop when it can tell, else on the tray icon.
class TestMergeNotices final : public QObject
{
    Q_OBJECT

private slots:
    void aMergeIsToldOnce_data()
    {
        QTest::addColumn<bool>("desktopThere");
        QTest::newRow("on the desktop") << true;
        QTest::newRow("on the tray icon, with no desktop service") << false;
    }

    void aMergeIsToldOnce()
    {
        QFETCH(bool, desktopThere);
        FakeNotifier desktop;
        FakeNotifier tray;
        desktop.setAvailable(desktopThere);
        MergeNotices notices(desktop, tray);
        notices.merged(2, 1, 3);
        FakeNotifier& told = desktopThere ? desktop : tray;
        QCOMPARE(told.summaries(),
                 QStringList{QStringLiteral(
                     "Merged cards from another computer: 2 added, 1 changed, 3 removed")});
        QCOMPARE((desktopThere ? tray : desktop).notices().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMergeNotices)
#include "tst_mergenotices.moc"
