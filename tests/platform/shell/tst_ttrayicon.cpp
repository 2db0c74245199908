/*
 * Drives a tray icon wrapper through the QSystemTrayIcon it holds as a child. Each test builds its
 * own TTrayIcon, and the click tests emit the child's activated signal by hand, so no real tray or
 * mouse button is needed. The two table-driven tests take their rows from the _data slot of the
 * same name, which Qt Test runs first.
 */
#include "platform/shell/TTrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

class TestTrayIcon final : public QObject
{
    Q_OBJECT
private slots:
    void hintIsCutTo62Characters_data();
    void hintIsCutTo62Characters();
    void leftClicksFireOnClick_data();
    void leftClicksFireOnClick();
    void rightClickOpensMenuWithRightEdgeAtMouse();
};

void TestTrayIcon::hintIsCutTo62Characters_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("shown");

    const QString sixtyTwo(62, QLatin1Char('x'));
    QTest::newRow("short") << QStringLiteral("OLM' Reminder") << QStringLiteral("OLM' Reminder");
    QTest::newRow("exactly 62") << sixtyTwo << sixtyTwo;
    // The y is character 63, so the expected text also shows that the cut takes the tail and not
    // the front.
    QTest::newRow("63") << sixtyTwo + QLatin1Char('y') << sixtyTwo;
    // In UTF-8 each of these characters takes two bytes, so a cut at 62 bytes would leave 31 of
    // them.
    QTest::newRow("non-ASCII counts characters")
        << QString(70, QChar(0x00E9)) << QString(62, QChar(0x00E9));
    QTest::newRow("empty") << QString() << QString();
}

void TestTrayIcon::hintIsCutTo62Characters()
{
    QFETCH(QString, hint);
    QFETCH(QString, shown);
    TTrayIcon tray;
    tray.setHint(hint);
    QCOMPARE(tray.hint(), shown);
}

void TestTrayIcon::leftClicksFireOnClick_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<int>("clicks");

    QTest::newRow("left click") << QSystemTrayIcon::Trigger << 1;
    QTest::newRow("second click of a double click") << QSystemTrayIcon::DoubleClick << 1;
    QTest::newRow("right click") << QSystemTrayIcon::Context << 0;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << 0;
}

void TestTrayIcon::leftClicksFireOnClick()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(int, clicks);
    TTrayIcon tray;
    QSignalSpy onClick(&tray, &TTrayIcon::OnClick);
    // The icon is found by its type among the QObject children, so the test relies on it having
    // the wrapper as an ancestor.
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    QVERIFY(icon != nullptr);

    emit icon->activated(reason);
    QCOMPARE(onClick.count(), clicks);
}

void TestTrayIcon::rightClickOpensMenuWithRightEdgeAtMouse()
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Show Form"));
    menu.addAction(QStringLiteral("&Close"));
    TTrayIcon tray;
    tray.setPopupMenu(&menu);
    const QPoint mouse(500, 200);
    QCursor::setPos(mouse);
    // Some platforms do not let a program move the pointer; then the place checks below would mean
    // nothing, so the test stops here.
    QCOMPARE(QCursor::pos(), mouse);

    auto* icon = tray.findChild<QSystemTrayIcon*>();
    // This tray exports no menu (it is not a D-Bus one), so Qt must not hold
    // the menu: on an XEmbed tray it would open it too, at its own place.
    QCOMPARE(icon->contextMenu(), nullptr);

    emit icon->activated(QSystemTrayIcon::Context);
    QTRY_VERIFY(menu.isVisible());
    // QRect::right() is left + width - 1: a menu 120 wide that starts at 380 has right() 499, and
    // 499 + 1 meets the mouse at 500.
    QCOMPARE(menu.geometry().right() + 1, mouse.x());
    QCOMPARE(menu.geometry().top(), mouse.y());
    QVERIFY(menu.width() > 0);
}

QTEST_MAIN(TestTrayIcon)
#include "tst_ttrayicon.moc"
