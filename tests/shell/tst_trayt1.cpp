/*
 * Drives TForm1's tray icon and menu without a mouse: it triggers menu actions and emits the
 * icon's activated signal itself, then counts the form's showRequested signals or waits for the
 * event loop to end. Qt Test calls init() and cleanup() around each test and row, so each gets a
 * fresh form. The helpers find the menu among the application's top-level widgets, so the old form
 * has to go before the next is made.
 */
#include "shell/TrayT1.h"
#include "tests/shell/GuardedLoop.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// Gives the first top-level QMenu, or null when there is none; with two alive, either could be
// returned.
QMenu* TrayMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return menu;
    }
    return nullptr;
}

// Matches the text with its & included, and needs the menu to exist.
QAction* MenuEntry(const QString& text)
{
    for (QAction* action : TrayMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestTrayForm final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuReadsAsDrawn();
    void trayAsksForReminderWindow_data();
    void trayAsksForReminderWindow();
    void closeEndsEventLoop();

private:
    std::unique_ptr<TForm1> form_;
};

void TestTrayForm::init()
{
    form_ = std::make_unique<TForm1>();
}

void TestTrayForm::cleanup()
{
    form_.reset();
}

void TestTrayForm::menuReadsAsDrawn()
{
    QMenu* menu = TrayMenu();
    QVERIFY(menu != nullptr);
    QStringList entries;
    // A separator reads as "-", so one comparison covers texts, separators and their order.
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries, (QStringList{QStringLiteral("&Show Form"), QStringLiteral("-"),
                                   QStringLiteral("-"), QStringLiteral("&Close")}));
    // Both separators take room: neither is folded into the other.
    menu->popup({10, 10});
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->actionGeometry(menu->actions().at(1)).height() > 0);
    QVERIFY(menu->actionGeometry(menu->actions().at(2)).height() > 0);
    menu->hide();
}

void TestTrayForm::trayAsksForReminderWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("requests");
    QTest::newRow("left click on the icon") << QStringLiteral("click") << 1;
    // The second click of a double click is a click as well.
    QTest::newRow("double click on the icon") << QStringLiteral("double click") << 2;
    QTest::newRow("\"&Show Form\"") << QStringLiteral("menu") << 1;
    QTest::newRow("right click opens only the menu") << QStringLiteral("right click") << 0;
}

void TestTrayForm::trayAsksForReminderWindow()
{
    QFETCH(QString, how);
    QFETCH(int, requests);
    // Connected before the first emit, so that no request is missed.
    QSignalSpy asked(form_.get(), &TForm1::showRequested);
    auto* icon = form_->findChild<QSystemTrayIcon*>();

    if (how == QLatin1String("menu")) {
        MenuEntry(QStringLiteral("&Show Form"))->trigger();
    } else if (how == QLatin1String("right click")) {
        emit icon->activated(QSystemTrayIcon::Context);
        QTRY_VERIFY(TrayMenu()->isVisible());
        TrayMenu()->hide();
    } else {
        // Stands for a click; a double click is sent as Trigger and then DoubleClick, hence its
        // two requests.
        emit icon->activated(QSystemTrayIcon::Trigger);
        if (how == QLatin1String("double click"))
            emit icon->activated(QSystemTrayIcon::DoubleClick);
    }
    QCOMPARE(asked.count(), requests);
}

void TestTrayForm::closeEndsEventLoop()
{
    // Queued so that the entry is triggered inside the loop, which has to end with 0.
    QTimer::singleShot(0, [] { MenuEntry(QStringLiteral("&Close"))->trigger(); });
    QCOMPARE(RunGuardedLoop(), 0);
}

QTEST_MAIN(TestTrayForm)
#include "tst_trayt1.moc"
