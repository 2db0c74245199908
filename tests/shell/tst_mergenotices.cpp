#include "shell/MergeNotices.h"
#include "tests/reminders/FakeNotifier.h"

#include <QTest>

// What the user is told of a merge: once, the counts each in its place, on
// the desktop when it can tell, else on the tray icon.
class TestMergeNotices final : public QObject
{
    Q_OBJECT

private slots:
    void aMergeIsNoticedOnce_data()
    {
        QTest::addColumn<bool>("desktopThere");
        QTest::addColumn<int>("reminders");
        QTest::addColumn<QString>("text");
        const QString cards =
            QStringLiteral("Merged cards from another computer: 2 added, 1 changed, 3 removed");
        QTest::newRow("on the desktop") << true << 0 << cards;
        QTest::newRow("on the tray icon, with no desktop service") << false << 0 << cards;
        QTest::newRow("with a reminder") << true << 1 << cards + QStringLiteral(" and 1 reminder");
    }

    void aMergeIsNoticedOnce()
    {
        QFETCH(bool, desktopThere);
        QFETCH(int, reminders);
        QFETCH(QString, text);
        FakeNotifier desktop;
        FakeNotifier tray;
        desktop.setAvailable(desktopThere);
        MergeNotices notices(desktop, tray);
        notices.merged(2, 1, 3, reminders);
        FakeNotifier& told = desktopThere ? desktop : tray;
        QCOMPARE(told.summaries(), QStringList{text});
        QCOMPARE((desktopThere ? tray : desktop).notices().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMergeNotices)
#include "tst_mergenotices.moc"
