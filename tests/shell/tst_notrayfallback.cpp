#include "shell/NoTrayFallback.h"
#include "tests/shell/GuardedLoop.h"
#include "window/CardBook.h"
#include "window/fVisible.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

// The test platform has no notification area, which is the case at hand.
class TestNoTrayFallback final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowWaitsForGrace();
    void windowShownAfterGraceAndHidingEnds();
};

void TestNoTrayFallback::initTestCase()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
}

void TestNoTrayFallback::windowWaitsForGrace()
{
    QTemporaryDir data;
    CardBook cards(data.path().toStdString());
    TViewableForm window(&cards);
    const NoTrayFallback fallback(&window, 1h, QSystemTrayIcon::isSystemTrayAvailable);
    QCoreApplication::processEvents();
    QVERIFY(!window.isVisible());
}

void TestNoTrayFallback::windowShownAfterGraceAndHidingEnds()
{
    QTemporaryDir data;
    CardBook cards(data.path().toStdString());
    TViewableForm window(&cards);
    const NoTrayFallback fallback(&window, 50ms, QSystemTrayIcon::isSystemTrayAvailable);
    QTRY_VERIFY(window.isVisible());

    QTimer::singleShot(0, &window, &QWidget::hide);
    QCOMPARE(RunGuardedLoop(), 0);
}

QTEST_MAIN(TestNoTrayFallback)
#include "tst_notrayfallback.moc"
