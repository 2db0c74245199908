#include "shell/WindowIconOnFirstShow.h"

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QWidget>

// The application's icon arrives with the first window a window manager
// decorates, not with the tray icon's window or a menu shown before it.
class TestWindowIconOnFirstShow final : public QObject
{
    Q_OBJECT
private slots:
    void comesWithTheFirstDecoratedWindow();
};

void TestWindowIconOnFirstShow::comesWithTheFirstDecoratedWindow()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    const WindowIconOnFirstShow windowIcon{QIcon(picture)};

    // As the tray icon's window is made.
    QWidget trayLike(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    trayLike.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Show"));
    menu.popup({0, 0});
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.hide();
    QVERIFY(QApplication::windowIcon().isNull());

    QWidget window;
    window.show();
    QVERIFY(!QApplication::windowIcon().isNull());
    QCOMPARE(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

QTEST_MAIN(TestWindowIconOnFirstShow)
#include "tst_windowicononfirstshow.moc"
