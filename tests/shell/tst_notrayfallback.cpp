/*
 * Holds NoTrayFallback to its grace period: with a tray host that never comes, the window stays
 * hidden until the period is over and then shows. Each test builds a card book in a temporary
 * folder, a window on it and last the fallback, so the fallback is destroyed before the window it
 * points to.
 */
#include "platform/shell/TrayHostWatch.h"
#include "shell/NoTrayFallback.h"
#include "tests/shell/GuardedLoop.h"
#include "window/CardBook.h"
#include "window/fVisible.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

class TestNoTrayFallback final : public QObject
{
    Q_OBJECT
private slots:
    void windowWaitsForGrace();
    void windowShownAfterGraceAndHidingEnds();

private:
    // No bus and no display: a tray host never comes.
    const TrayHostWatch noTrayHost_{TrayKinds::StatusNotifierItem,
                                    QDBusConnection(QStringLiteral("none"))};
};

void TestNoTrayFallback::windowWaitsForGrace()
{
    QTemporaryDir data;
    CardBook cards(data.path().toStdString());
    TViewableForm window(&cards);
    const NoTrayFallback fallback(&window, 1h, noTrayHost_);
    // With an hour of grace, handling the waiting events must not show the window.
    QCoreApplication::processEvents();
    QVERIFY(!window.isVisible());
}

void TestNoTrayFallback::windowShownAfterGraceAndHidingEnds()
{
    QTemporaryDir data;
    CardBook cards(data.path().toStdString());
    TViewableForm window(&cards);
    const NoTrayFallback fallback(&window, 50ms, noTrayHost_);
    QTRY_VERIFY(window.isVisible());

    // Runs once the loop does; hiding the window has to end that loop with 0.
    QTimer::singleShot(0, &window, &QWidget::hide);
    QCOMPARE(RunGuardedLoop(), 0);
}

QTEST_MAIN(TestNoTrayFallback)
#include "tst_notrayfallback.moc"
