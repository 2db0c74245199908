/*
 * Shows one reminder window on a card file with a single card and checks what Qt's accessibility
 * interfaces say of it: roles, names, descriptions, keys, caption relations and the title. The
 * window is made and activated once before the first test and shared by the rest, which only read
 * from it. Controls are found by object name, either among the window's accessible children, which
 * is what a reader is offered, or anywhere below the form. The table-driven tests pair a control
 * with the exact texts it must give, so a changed caption or key needs its row changed too.
 */
#include "tests/store/CardFolder.h"
#include "tests/window/ReminderWindow.h"
#include "window/fVisible.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include <memory>

// What a screen reader finds in the reminder window, read through the same
// accessibility interfaces its platform bridge reads.
namespace
{
// Makes one readable line of a node for a failure message, the role in hexadecimal as Qt's headers
// list it. An interface need not stand for a QObject, so a node without one is shown as "?".
QString Describe(const QAccessibleInterface& node)
{
    return QStringLiteral("%1 (role 0x%2, name '%3')")
        .arg(node.object() ? node.object()->objectName() : QString("?"))
        .arg(int(node.role()), 0, 16)
        .arg(node.text(QAccessible::Name));
}
} // namespace

class TestAccessibility final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void controlReadsWithRoleAndName_data();
    void controlReadsWithRoleAndName();
    void buttonShowsItsKey_data();
    void buttonShowsItsKey();
    void captionLabelsItsControl_data();
    void captionLabelsItsControl();
    void everyControlOfferedHasAName();
    void windowReadsWithItsTitle();
    void hiddenDateFieldIsNotOffered();
    void questionMarkHasNoTooltip();

private:
    // The window's direct accessible children, by object name.
    QHash<QString, QAccessibleInterface*> offered() const;
    // Looks below the whole form, so unlike offered() it also reaches a control that is not among
    // the window's accessible children.
    QAccessibleInterface* interfaceOf(const QString& name) const;

    // Declared before the window so that it is destroyed after it, members going in reverse order;
    // cleanupTestCase() keeps the same order by hand.
    std::unique_ptr<CardFolder> folder_;
    std::unique_ptr<TViewableForm> form_;
};

void TestAccessibility::initTestCase()
{
    folder_ = std::make_unique<CardFolder>();
    // Written before the window is made on this folder's data, so the card is there from the
    // start.
    folder_->write(" \r\n[Anna] 2001/05/14\r\nCall about the car\r\n");

    form_ = MakeWindow(folder_->data());
    form_->Show();
    // The checks on visible state need a window that is really on screen. If it never becomes
    // active, this fails and QtTest runs none of the test functions.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestAccessibility::cleanupTestCase()
{
    // The window goes first, while the folder it was made on still exists.
    form_.reset();
    folder_.reset();
}

// Asks the window's interface afresh on each call. With no interface for the window the hash stays
// empty, and a lookup in it gives null, which the callers check for.
QHash<QString, QAccessibleInterface*> TestAccessibility::offered() const
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
    QHash<QString, QAccessibleInterface*> children;
    for (int i = 0; window && i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        // A child without a QObject has no object name to be filed under and is left out. Children
        // sharing a name, the empty one included, leave a single entry, the last.
        if (child && child->object())
            children.insert(child->object()->objectName(), child);
    }
    return children;
}

QAccessibleInterface* TestAccessibility::interfaceOf(const QString& name) const
{
    // An unknown name makes findChild() return null, and Qt answers a null object with a null
    // interface, so the caller must check the result.
    return QAccessible::queryAccessibleInterface(form_->findChild<QObject*>(name));
}

void TestAccessibility::controlReadsWithRoleAndName_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // The control's object name serves as row tag and as data. The role travels as an int to match
    // its column. A description left out is still compared: the control must then have none, a
    // null and an empty QString being equal.
    const auto row = [](const char* control, QAccessible::Role role, const char* name,
                        const char* description = "") {
        QTest::newRow(control) << QString(control) << int(role) << QString(name)
                               << QString(description);
    };
    row("Label3D1", QAccessible::StaticText, "Tel. Key");
    row("Label3D2", QAccessible::StaticText, "Names  (Click to select)");
    row("Label3D3", QAccessible::StaticText, "Your Reminder");
    // The edit field, the list and the memo are expected under the very text of their captions, as
    // captionLabelsItsControl() also checks.
    row("Edit1", QAccessible::EditableText, "Tel. Key",
        "Enter a unique ID (upto 40 characters long)");
    row("ListBox1", QAccessible::List, "Names  (Click to select)",
        "This area is where previously entered mibs are displayed");
    row("Memo1", QAccessible::EditableText, "Your Reminder");
    row("ktBevelButton1", QAccessible::Button, "Hide Mib",
        "This will only hide the Reminder (Not terminate it)");
    row("ktBevelButton2", QAccessible::Button, "Create Mib",
        "First enter the Mib ID, Date and then data to add a Mib");
    row("ktBevelButton3", QAccessible::Button, "Delete Mib",
        "First click on the Mib ID before deleting");
    row("ktBevelButton4", QAccessible::Button, "Exit Mib",
        "This will close this program and it will have to be loaded again!");
    row("TransparentButton1", QAccessible::Button, "Left justify", "Left Justify the text.");
    row("TransparentButton2", QAccessible::Button, "Center", "Center the text.");
    row("TransparentButton3", QAccessible::Button, "Right justify", "Right Justify the text.");
    row("TransparentButton4", QAccessible::Button, "Contact");
}

void TestAccessibility::controlReadsWithRoleAndName()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    // value() gives null for a control that is not offered, so the check below must come before
    // the first use of node.
    QAccessibleInterface* node = offered().value(control);
    QVERIFY2(node, qPrintable(control + " is not among the window's accessible children"));
    QCOMPARE(int(node->role()), role);
    QCOMPARE(node->text(QAccessible::Name), name);
    QCOMPARE(node->text(QAccessible::Description), description);
    QVERIFY(!node->state().invisible);
}

void TestAccessibility::buttonShowsItsKey_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");

    // Keys are compared as text, letter for letter: "Del" would not match "Delete".
    QTest::newRow("hide") << "ktBevelButton1"
                          << "Esc";
    QTest::newRow("create") << "ktBevelButton2"
                            << "Ctrl+Return";
    QTest::newRow("delete") << "ktBevelButton3"
                            << "Del";
    QTest::newRow("exit") << "ktBevelButton4"
                          << "Ctrl+Q";
    QTest::newRow("left") << "TransparentButton1"
                          << "Ctrl+L";
    QTest::newRow("centre") << "TransparentButton2"
                            << "Ctrl+E";
    QTest::newRow("right") << "TransparentButton3"
                           << "Ctrl+R";
    QTest::newRow("contact") << "TransparentButton4"
                             << "F1";
}

// A reader tells the key with the button's press action; the button itself
// stays out of the focus chain.
void TestAccessibility::buttonShowsItsKey()
{
    QFETCH(QString, button);
    QFETCH(QString, key);

    QAccessibleInterface* node = offered().value(button);
    // A node need not have an action interface; without this check the next lines would call
    // through null.
    QVERIFY(node && node->actionInterface());
    QAccessibleActionInterface* actions = node->actionInterface();
    // The whole list is compared, so a button offering a second action besides press fails here,
    // as does one with a second key below.
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{key});
    QVERIFY(!node->state().focusable);
}

void TestAccessibility::captionLabelsItsControl_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("control");
    // Qt's list view interface reports no relations at all; its name
    // carries the caption instead.
    QTest::addColumn<bool>("controlPointsBack");

    QTest::newRow("ID field") << QString("Label3D1") << QString("Edit1") << true;
    QTest::newRow("card list") << QString("Label3D2") << QString("ListBox1") << false;
    QTest::newRow("note editor") << QString("Label3D3") << QString("Memo1") << true;
}

// Screen readers follow these relations both ways: from a control to the
// caption that names it, and from a caption to what it names.
void TestAccessibility::captionLabelsItsControl()
{
    QFETCH(QString, label);
    QFETCH(QString, control);
    QFETCH(bool, controlPointsBack);

    QAccessibleInterface* caption = interfaceOf(label);
    QAccessibleInterface* named = interfaceOf(control);
    QVERIFY(caption && named);

    // The size is checked before first(), which must not be called on an empty list; QCOMPARE
    // leaves the function when it fails. Each relation is a pair whose first part is the interface
    // at the other end.
    const auto labelled = caption->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), named->object());
    // Checked before the early return, so it holds for the list too, where the name is the only
    // tie from control to caption.
    QCOMPARE(named->text(QAccessible::Name), caption->text(QAccessible::Name));
    if (!controlPointsBack)
        return;

    const auto labelledBy = named->relations(QAccessible::Label);
    QCOMPARE(labelledBy.size(), 1);
    QCOMPARE(labelledBy.first().first->object(), caption->object());
}

// The window of old read "push button" with no name four times over: no
// control a reader stops at may be nameless.
void TestAccessibility::everyControlOfferedHasAName()
{
    // Nodes with other roles are passed over, so one that is neither button, edit, list nor text
    // may go without a name.
    const QList<QAccessible::Role> named{QAccessible::Button, QAccessible::EditableText,
                                         QAccessible::List, QAccessible::StaticText};
    const QHash<QString, QAccessibleInterface*> children = offered();
    // Without this an empty hash would pass: the loop would find nothing nameless because it
    // looked at nothing.
    QVERIFY(!children.isEmpty());
    // Gathers all nameless controls instead of stopping at the first.
    QStringList nameless;
    for (const QAccessibleInterface* node : children) {
        if (named.contains(node->role()) && node->text(QAccessible::Name).isEmpty())
            nameless << Describe(*node);
    }
    QCOMPARE(nameless, QStringList());
}

void TestAccessibility::windowReadsWithItsTitle()
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
    // A window, which a reader announces as it comes up.
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QString("OLM' Desktop Tindalor"));
}

void TestAccessibility::hiddenDateFieldIsNotOffered()
{
    // findChild() goes by the object tree, which holds hidden widgets as well, so the field must
    // exist there while missing from the accessible children.
    auto* dateField = form_->findChild<QLineEdit*>("Edit2");
    QVERIFY(dateField);
    // isHidden() is true for a widget hidden in its own right, not for one that merely sits in a
    // window not yet shown.
    QVERIFY(dateField->isHidden());
    QVERIFY(!offered().contains("Edit2"));
    // Nor does a reader find it by walking back from the field to its window.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
    QCOMPARE(window->indexOfChild(QAccessible::queryAccessibleInterface(dateField)), -1);
}

// Goes with the "Contact" row above, which expects no description: Qt's widget interface falls
// back on the tooltip when a widget has no accessible description of its own.
void TestAccessibility::questionMarkHasNoTooltip()
{
    auto* questionMark = form_->findChild<QWidget*>("TransparentButton4");
    QVERIFY(questionMark);
    QCOMPARE(questionMark->toolTip(), QString());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
