/*
 * Checks that a window passed to OfferShownControlsOnly() leaves a hidden child out of its
 * accessible children and takes it back once shown. Offered() asks Qt for the window's interface
 * anew on each call, so the same helper gives the list before marking, while the control is hidden
 * and after it reappears.
 */
#include "window/ShownControlsOnly.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

class TestShownControlsOnly final : public QObject
{
    Q_OBJECT

private slots:
    void hiddenControlIsLeftOut_data();
    void hiddenControlIsLeftOut();
};

namespace
{
QStringList Offered(QWidget& window)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&window);
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i)
        names << node->child(i)->object()->objectName();
    return names;
}

QPushButton* Button(QWidget& window, const char* name)
{
    auto* button = new QPushButton(QString(name), &window);
    button->setObjectName(name);
    return button;
}
} // namespace

void TestShownControlsOnly::hiddenControlIsLeftOut_data()
{
    QTest::addColumn<bool>("askedBeforeMarking");
    QTest::newRow("window marked first") << false;
    // Qt may have made the window's interface before the window is marked.
    QTest::newRow("interface made before") << true;
}

void TestShownControlsOnly::hiddenControlIsLeftOut()
{
    QFETCH(bool, askedBeforeMarking);

    QWidget window;
    Button(window, "first");
    QPushButton* hidden = Button(window, "hidden");
    Button(window, "last");
    // Hidden explicitly, the button stays hidden when window.show() shows the other children.
    hidden->hide();
    if (askedBeforeMarking)
        QCOMPARE(Offered(window), QStringList({"first", "hidden", "last"}));

    OfferShownControlsOnly(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(Offered(window), QStringList({"first", "last"}));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&window);
    // Indexes must close up over the gap: the hidden button has none, and "last" moves from 2 to 1
    // for both child() and indexOfChild().
    QCOMPARE(node->indexOfChild(QAccessible::queryAccessibleInterface(hidden)), -1);
    QCOMPARE(node->indexOfChild(node->child(1)), 1);

    hidden->show();
    QCOMPARE(Offered(window), QStringList({"first", "hidden", "last"}));
}

QTEST_MAIN(TestShownControlsOnly)
#include "tst_showncontrolsonly.moc"
