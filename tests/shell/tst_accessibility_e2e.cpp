/*
 * Starts a display, an accessibility bus, a tray host and the program, opens the window from the
 * tray icon and checks what a reader finds in it. The reader's text goes through Parse into Found
 * records, and readWindow keeps those directly inside the reminder window. initTestCase stores
 * that list once in window_, and the tests only look things up in it, so they neither touch the
 * program nor depend on their order.
 */
#include "AccessibilityBus.h"
#include "DesktopSession.h"

#include <QProcess>
#include <QTest>

#include <memory>

// The real program read the way a screen reader reads it: through the
// accessibility bus, on a desktop with a tray, after the window is opened
// from the tray icon.
namespace
{
// In milliseconds, for each wait on its own.
constexpr int Timeout = 20000;
const QString WindowCaption = QStringLiteral("OLM' Desktop Tindalor");

// One object as the reader reports it.
struct Found {
    // 0 for a window itself, 1 for an object directly inside it.
    int depth = 0;
    QString role;
    QString name;
    QString description;
    QString labelledBy;
};

// Each line has five fields parted by tabs, and lines with another count are skipped. Empty fields
// are kept when splitting, so a label without description or labelling object still gives five and
// each value stays in its place.
QList<Found> Parse(const QString& output)
{
    QList<Found> found;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 5)
            found.append({fields[0].toInt(), fields[1], fields[2], fields[3], fields[4]});
    }
    return found;
}
} // namespace

class TestAccessibilityEndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void controlIsFoundByItsName_data();
    void controlIsFoundByItsName();
    void hiddenDateFieldIsNotOffered();

private:
    // What the reader finds directly inside the reminder window.
    QList<Found> readWindow() const;

    std::unique_ptr<DesktopSession> session_;
    std::unique_ptr<AccessibilityBus> bus_;
    // Owned by the session, so it must not be used once session_ is reset.
    QProcess* program_ = nullptr;
    QList<Found> window_;
};

void TestAccessibilityEndToEnd::initTestCase()
{
    session_ = std::make_unique<DesktopSession>();
    QVERIFY2(session_->startDisplay(), "Xvfb did not start (scripts/deps --test installs it)");
    bus_ = std::make_unique<AccessibilityBus>();
    // Comes before startProgram, because only programs started afterwards join the bus.
    QVERIFY2(bus_->startFor(*session_), "the accessibility bus did not start (scripts/deps "
                                        "--test installs dbus-daemon and at-spi2-core)");
    // The tray has to be there for the program's icon to dock, which is waited for below.
    QVERIFY(session_->startTrayHost());

    program_ = session_->startProgram(TINDALOR_BINARY);
    QVERIFY(program_->waitForStarted(Timeout));
    QTRY_VERIFY_WITH_TIMEOUT(session_->trayIconOf(program_->processId()) != 0, Timeout);
    session_->clickTrayIcon(program_->processId());

    // The bridge publishes the window a moment after it is mapped.
    QTRY_VERIFY_WITH_TIMEOUT((window_ = readWindow()).size() > 1, Timeout);
}

void TestAccessibilityEndToEnd::cleanupTestCase()
{
    // The session goes first, which ends the program while the bus it joined is still running.
    session_.reset();
    bus_.reset();
}

QList<Found> TestAccessibilityEndToEnd::readWindow() const
{
    // An empty answer after a failed read gives an empty list, so the wait in initTestCase simply
    // tries again.
    const QString tree = bus_->readTree(program_->processId(), session_->folder());
    QList<Found> inside;
    // Relies on objects being listed after their window: each line of depth 0 switches this on or
    // off for the deeper ones that follow. Depth 2 and below is left out.
    bool inWindow = false;
    for (const Found& node : Parse(tree)) {
        if (node.depth == 0)
            inWindow = node.name == WindowCaption;
        else if (inWindow && node.depth == 1)
            inside.append(node);
    }
    return inside;
}

// A null QString here equals the empty field that Parse gives for a missing description or label.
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

    QList<Found> matches;
    for (const Found& node : window_) {
        // The name alone is not enough: "Your Reminder" is both a text field and the label above
        // it.
        if (node.role == role && node.name == name)
            matches.append(node);
    }
    // Exactly one match, so a control offered twice fails like one that is missing.
    QCOMPARE(matches.size(), 1);
    QCOMPARE(matches.first().description, description);
    QCOMPARE(matches.first().labelledBy, labelledBy);
}

void TestAccessibilityEndToEnd::hiddenDateFieldIsNotOffered()
{
    QStringList fields;
    for (const Found& node : window_) {
        if (node.role == "text")
            fields << node.name;
    }
    // The whole list is compared, so a third text field, named or not, or a change of order fails.
    QCOMPARE(fields, QStringList({"Tel. Key", "Your Reminder"}));
}

QTEST_MAIN(TestAccessibilityEndToEnd)
#include "tst_accessibility_e2e.moc"
