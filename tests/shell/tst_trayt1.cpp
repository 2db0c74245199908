#include "GuardedLoop.h"
#include "TrayT1.h"
#include "fVisible.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

QMenu* trayMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return menu;
    }
    return nullptr;
}

QAction* menuEntry(const QString& text)
{
    for (QAction* action : trayMenu()->actions()) {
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
    void trayShowsReminderWindow_data();
    void trayShowsReminderWindow();
    void clickBeforeWindowExistsIsHarmless();
    void closeEndsEventLoop();

private:
    QTemporaryDir data_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TViewableForm> window_;
};

void TestTrayForm::init()
{
    QVERIFY(data_.isValid());
    form_ = std::make_unique<TForm1>();
}

void TestTrayForm::cleanup()
{
    ViewableForm = nullptr;
    window_.reset();
    form_.reset();
}

void TestTrayForm::menuReadsAsDrawn()
{
    QMenu* menu = trayMenu();
    QVERIFY(menu != nullptr);
    QStringList entries;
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

void TestTrayForm::trayShowsReminderWindow_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("left click on the icon") << false;
    QTest::newRow("\"&Show Form\"") << true;
}

void TestTrayForm::trayShowsReminderWindow()
{
    QFETCH(bool, fromMenu);
    window_ = std::make_unique<TViewableForm>(data_.path().toStdString());
    ViewableForm = window_.get();
    QVERIFY(!window_->isVisible());

    if (fromMenu)
        menuEntry(QStringLiteral("&Show Form"))->trigger();
    else
        emit form_->findChild<QSystemTrayIcon*>()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(window_->isVisible());
}

void TestTrayForm::clickBeforeWindowExistsIsHarmless()
{
    ViewableForm = nullptr;
    emit form_->findChild<QSystemTrayIcon*>()->activated(QSystemTrayIcon::Trigger);
    menuEntry(QStringLiteral("&Show Form"))->trigger();
    QVERIFY(QApplication::topLevelWidgets().size() == 1);
}

void TestTrayForm::closeEndsEventLoop()
{
    QTimer::singleShot(0, [] { menuEntry(QStringLiteral("&Close"))->trigger(); });
    QCOMPARE(runGuardedLoop(), 0);
}

QTEST_MAIN(TestTrayForm)
#include "tst_trayt1.moc"
