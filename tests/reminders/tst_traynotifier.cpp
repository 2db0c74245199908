#include "platform/shell/TTrayIcon.h"
#include "reminders/TrayNotifier.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

// Notices through the tray icon's message, clicked as the icon tells it.
class TestTrayNotifier final : public QObject
{
    Q_OBJECT

private slots:
    void nothingToTellWithBeforeTheIcon()
    {
        TrayNotifier notifier;
        QVERIFY(!notifier.available());
        TTrayIcon icon;
        QSignalSpy arrived(&notifier, &Notifier::becameAvailable);
        notifier.useIcon(icon);
        QCOMPARE(arrived.size(), 1);
    }

    // Two reminders due together: each ends when its own message is answered.
    void aNoticeWaitsForTheMessageUpToBeAnswered()
    {
        TTrayIcon icon;
        TrayNotifier notifier;
        notifier.useIcon(icon);
        QSignalSpy acted(&notifier, &Notifier::actionInvoked);
        QSignalSpy closed(&notifier, &Notifier::closed);
        notifier.notify(1, QStringLiteral("[A] 1"), QStringLiteral("a"));
        notifier.notify(2, QStringLiteral("[B] 2"), QStringLiteral("b"));
        QVERIFY(closed.isEmpty());

        emit icon.OnMessageClick();
        QCOMPARE(acted.size(), 1);
        QCOMPARE(acted.at(0), (QList<QVariant>{quint64(1), NoticeAction::Show}));
        emit icon.OnMessageClick();
        QCOMPARE(acted.size(), 2);
        QCOMPARE(acted.at(1), (QList<QVariant>{quint64(2), NoticeAction::Show}));
        // No message is up any more: a click on nothing answers nothing.
        emit icon.OnMessageClick();
        QCOMPARE(acted.size(), 2);
        QVERIFY(closed.isEmpty());
    }

    // A withdrawn message answers nothing; the one waiting behind it still
    // comes up once the message on the screen is clicked.
    void aWithdrawnMessageAnswersNothing()
    {
        TTrayIcon icon;
        TrayNotifier notifier;
        notifier.useIcon(icon);
        QSignalSpy acted(&notifier, &Notifier::actionInvoked);
        notifier.notify(1, QStringLiteral("[A] 1"), QStringLiteral("a"));
        notifier.notify(2, QStringLiteral("[B] 2"), QStringLiteral("b"));
        notifier.notify(3, QStringLiteral("[C] 3"), QStringLiteral("c"));
        notifier.withdraw(1);
        notifier.withdraw(2);
        emit icon.OnMessageClick();
        QVERIFY(acted.isEmpty());
        emit icon.OnMessageClick();
        QCOMPARE(acted.size(), 1);
        QCOMPARE(acted.front(), (QList<QVariant>{quint64(3), NoticeAction::Show}));
    }
};

QTEST_MAIN(TestTrayNotifier)
#include "tst_traynotifier.moc"
