/*
 * Starts the program in the tray once, opens its window from the tray icon and checks what the
 * accessibility bus tells of it. The start reads the window's objects into one list, and the tests
 * after it look only at that list, so they neither touch the program nor depend on each other's
 * order. An object's depth in the list tells the window itself, at 0, from the controls directly
 * inside it, at 1. A test gathers the objects that fit and compares the whole result, so a missing
 * object fails it just as a surplus one does.
 */
#include "tests/desktop/DesktopFixture.h"

#include <QProcess>
#include <QTest>

// The real program read the way a screen reader reads it: through the
// accessibility bus, on a desktop with a tray, after the window is opened
// from the tray icon.
class TestAccessibilityEndToEnd final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    TestAccessibilityEndToEnd()
        : DesktopFixture(DesktopNeeds().withBus(DesktopNeeds::Bus::Reader).withXembedTray())
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowIsAFrame();
    void controlIsFoundByItsName_data();
    void controlIsFoundByItsName();
    void hiddenDateFieldIsNotOffered();
    void buttonTellsItsKey_data();
    void buttonTellsItsKey();

private:
    // What the reader finds in the reminder window, the window first.
    QList<AccessibleObject> readWindow() const;
    // What the reader found directly inside the reminder window.
    QList<AccessibleObject> controls() const;

    // Read once in initTestCase and not refreshed: a test that changed the window would have to
    // read it again to see the change.
    QList<AccessibleObject> window_;
};

void TestAccessibilityEndToEnd::initTestCase()
{
    setUp();
    // A failed check inside setUp returns from setUp alone, so without this line the start would
    // go on with a session that is not ready.
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(startInTray());
    QVERIFY(session_->showWindowFromTray(program_->processId()) != 0);

    // The bridge publishes the window a moment after it is mapped.
    QTRY_VERIFY_WITH_TIMEOUT((window_ = readWindow()).size() > 1, DesktopSession::Timeout);
}

void TestAccessibilityEndToEnd::cleanupTestCase()
{
    tearDown();
}

// The bus is read for the program's whole process; the caption kept with each object picks out
// those of the reminder window. Before the bridge has published it the list is empty, and with the
// window alone it has size 1, which is why initTestCase polls until the size is above 1.
QList<AccessibleObject> TestAccessibilityEndToEnd::readWindow() const
{
    QList<AccessibleObject> window;
    for (const AccessibleObject& node :
         readerBus_->read(program_->processId(), session_->folder())) {
        if (node.window == DesktopSession::WindowCaption)
            window.append(node);
    }
    return window;
}

QList<AccessibleObject> TestAccessibilityEndToEnd::controls() const
{
    QList<AccessibleObject> inside;
    for (const AccessibleObject& node : window_) {
        if (node.depth == 1)
            inside.append(node);
    }
    return inside;
}

// A reader announces a frame as it comes up, as it does the main windows of
// other programs; a plain client area it passes over in silence.
void TestAccessibilityEndToEnd::windowIsAFrame()
{
    QStringList windows;
    for (const AccessibleObject& node : window_) {
        if (node.depth == 0)
            windows << node.role;
    }
    // Comparing the list of roles checks two things at once: there is a single object at depth 0,
    // and its role is a frame. Two frames would fail as well.
    QCOMPARE(windows, QStringList{"frame"});
}

void TestAccessibilityEndToEnd::controlIsFoundByItsName_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("labelledBy");

    QTest::newRow("ID field") << "text"
                              << "Tel. Key"
                              << "Enter a unique ID (upto 40 characters long)"
                              << "Tel. Key";
    // The editor and the caption further down share the name "Your Reminder"; the role tells them
    // apart, and labelledBy ties the editor to its caption. A column given as QString() expects an
    // empty text, so a description turning up there fails the row.
    QTest::newRow("note editor") << "text"
                                 << "Your Reminder" << QString() << "Your Reminder";
    QTest::newRow("card list") << "list"
                               << "Names  (Click to select)"
                               << "This area is where previously entered mibs are displayed"
                               << QString();
    QTest::newRow("glyph button") << "push button"
                                  << "Left justify"
                                  << "Left Justify the text." << QString();
    QTest::newRow("question mark") << "push button"
                                   << "Contact" << QString() << QString();
    QTest::newRow("caption") << "label"
                             << "Your Reminder" << QString() << QString();
}

void TestAccessibilityEndToEnd::controlIsFoundByItsName()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, labelledBy);

    QList<AccessibleObject> matches;
    for (const AccessibleObject& node : controls()) {
        if (node.role == role && node.name == name)
            matches.append(node);
    }
    // Exactly one, so that a name given to two controls of the same role fails too. It also guards
    // the two calls of first() below, which need a list that is not empty.
    QCOMPARE(matches.size(), 1);
    QCOMPARE(matches.first().description, description);
    QCOMPARE(matches.first().labelledBy, labelledBy);
}

void TestAccessibilityEndToEnd::hiddenDateFieldIsNotOffered()
{
    QStringList fields;
    for (const AccessibleObject& node : controls()) {
        if (node.role == "text")
            fields << node.name;
    }
    // The complete list of text fields in reading order. A date field offered to the reader would
    // be a third entry here, whatever its name.
    QCOMPARE(fields, QStringList({"Tel. Key", "Your Reminder"}));
}

void TestAccessibilityEndToEnd::buttonTellsItsKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    QTest::newRow("hide") << "Hide Mib"
                          << "Esc";
    QTest::newRow("create") << "Create Mib"
                            << "Ctrl+Return";
    QTest::newRow("delete") << "Delete Mib"
                            << "Del";
    QTest::newRow("exit") << "Exit Mib"
                          << "Ctrl+Q";
    QTest::newRow("left") << "Left justify"
                          << "Ctrl+L";
    QTest::newRow("centre") << "Center"
                            << "Ctrl+E";
    QTest::newRow("right") << "Right justify"
                           << "Ctrl+R";
    QTest::newRow("contact") << "Contact"
                             << "F1";
}

// A reader announces the key with the button, as the button's key binding.
void TestAccessibilityEndToEnd::buttonTellsItsKey()
{
    QFETCH(QString, name);
    QFETCH(QString, key);

    QStringList keys;
    for (const AccessibleObject& node : controls()) {
        if (node.role == "push button" && node.name == name)
            keys << node.keyBinding;
    }
    // A button that is not found leaves the list empty and two of the same name give two entries,
    // so both fail here, as a wrong key does.
    QCOMPARE(keys, QStringList{key});
}

QTEST_MAIN(TestAccessibilityEndToEnd)
#include "tst_accessibility_e2e.moc"
