#include "tests/desktop/DesktopFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>

// The real program with its card file on a read-only disk: a delete is
// refused with an error box, and the card stays there to be read again.
// The editor's text is read through the accessibility bus, as a screen
// reader reads it.
namespace
{
constexpr int Timeout = DesktopSession::Timeout;
const QString Editor = QStringLiteral("Your Reminder");
const QByteArray TwoCards = " \r\n"
                            "[Anna] 2001/05/14\r\n"
                            "Call about the car\r\n"
                            "Bring the papers\r\n"
                            "[Bob] 2001/05/15\r\n"
                            "Birthday on Friday\r\n"
                            "Bring a cake\r\n";
const QString SecondCard = QStringLiteral("[Bob] 2001/05/15");
// As the reader writes a line break.
const QString SecondBody = QStringLiteral("Birthday on Friday\\nBring a cake");

// Client positions, by their centres: the list's second 13-pixel row below
// its top at 40, and the delete button.
constexpr QPoint SecondEntry(500, 60);
constexpr QPoint DeleteButton(406, 292);

QString LastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder mounted read-only over itself until this ends. Detached rather
// than unmounted, so a program still holding a file there cannot keep it.
class ReadOnlyMount final
{
public:
    explicit ReadOnlyMount(QString folder) : folder_(std::move(folder)) {}
    ~ReadOnlyMount()
    {
        if (mounted_)
            umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    // Why the folder could not be made read-only, or nothing.
    QString make()
    {
        const QByteArray path = QFile::encodeName(folder_);
        if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return LastError();
        mounted_ = true;
        constexpr unsigned long ReadOnly = MS_REMOUNT | MS_BIND | MS_RDONLY;
        if (mount(nullptr, path.constData(), nullptr, ReadOnly, nullptr) != 0)
            return LastError();
        return {};
    }

private:
    QString folder_;
    bool mounted_ = false;
};

// Reads until the reading is the expected one or the time is up, and gives
// the last reading. A reading takes a while, so the time is the clock's, not
// a count of tries as QTRY_COMPARE keeps.
template <typename Read> auto ReadUntil(Read read, const decltype(read())& expected)
{
    const QDeadlineTimer deadline(Timeout);
    auto reading = read();
    while (reading != expected && !deadline.hasExpired()) {
        QTest::qWait(100);
        reading = read();
    }
    return reading;
}

// Gives the test a mount namespace of its own, which its children share and
// which goes with the last of them, so even a killed test leaves no mount
// behind. Only the calling thread moves into it: call before Qt starts any
// other. Why it could not, or nothing.
QString OwnMountNamespace()
{
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return LastError();
    return {};
}
} // namespace

class TestReadOnlyDisk final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    explicit TestReadOnlyDisk(QString noNamespace)
        : DesktopFixture(DesktopNeeds().withBus(DesktopNeeds::Bus::Reader).withXembedTray()),
          noNamespace_(std::move(noNamespace))
    {
    }

private slots:
    void cleanup();
    void refusedDeleteLeavesChosenCardToReadAgain();

private:
    // Every object the reader finds in the program's windows.
    QList<AccessibleObject> read() const;
    QString editorText() const;
    QStringList chosenEntries() const;
    QStringList errorBoxTexts() const;

    QString noNamespace_;
    std::unique_ptr<ReadOnlyMount> mount_;
};

void TestReadOnlyDisk::cleanup()
{
    // The mount first: the session's folder can be removed only without it.
    mount_.reset();
    tearDown();
}

QList<AccessibleObject> TestReadOnlyDisk::read() const
{
    return readerBus_->read(program_->processId(), session_->folder());
}

QString TestReadOnlyDisk::editorText() const
{
    for (const AccessibleObject& node : read()) {
        if (node.window == DesktopSession::WindowCaption && node.role == "text" &&
            node.name == Editor)
            return node.text;
    }
    return "(no editor)";
}

QStringList TestReadOnlyDisk::chosenEntries() const
{
    QStringList chosen;
    for (const AccessibleObject& node : read()) {
        if (node.window == DesktopSession::WindowCaption && node.role == "list item" &&
            node.selected)
            chosen << node.name;
    }
    return chosen;
}

QStringList TestReadOnlyDisk::errorBoxTexts() const
{
    QStringList texts;
    for (const AccessibleObject& node : read()) {
        if (node.window == DesktopSession::ErrorBoxCaption && node.role == "label" &&
            !node.name.isEmpty())
            texts << node.name;
    }
    return texts;
}

void TestReadOnlyDisk::refusedDeleteLeavesChosenCardToReadAgain()
{
    if (geteuid() != 0)
        QSKIP("only root can mount the card file's folder read-only");
    if (!noNamespace_.isEmpty())
        QSKIP(qPrintable("cannot have a mount namespace of the test's own: " + noNamespace_));
    setUp();
    QVERIFY(!QTest::currentTestFailed());
    const QString folder = QFileInfo(session_->cardFile()).path();
    QVERIFY(session_->writeCardFile(TwoCards));
    mount_ = std::make_unique<ReadOnlyMount>(folder);
    const QString refused = mount_->make();
    if (!refused.isEmpty())
        QSKIP(qPrintable("cannot mount the card file's folder read-only: " + refused));

    QVERIFY(startInTray());
    const qint64 pid = program_->processId();
    const WindowId window = session_->showWindowFromTray(pid);
    QVERIFY(window != 0);
    // The bridge publishes the window a moment after it is mapped.
    const auto readEditor = [this] { return editorText(); };
    QCOMPARE(ReadUntil(readEditor, QString()), QString());

    session_->click(window, SecondEntry);
    QCOMPARE(ReadUntil(readEditor, SecondBody), SecondBody);
    QCOMPARE(chosenEntries(), QStringList{SecondCard});

    session_->click(window, DeleteButton);
    QTRY_VERIFY_WITH_TIMEOUT(session_->errorBox(pid) != 0, Timeout);
    const QStringList refusal{"File access denied."};
    QCOMPARE(ReadUntil([this] { return errorBoxTexts(); }, refusal), refusal);
    session_->key("Return");
    QTRY_COMPARE_WITH_TIMEOUT(session_->errorBox(pid), WindowId(0), Timeout);

    QCOMPARE(editorText(), QString());
    QCOMPARE(chosenEntries(), QStringList{SecondCard});
    session_->click(window, SecondEntry);
    QCOMPARE(ReadUntil(readEditor, SecondBody), SecondBody);
    QCOMPARE(session_->cardFileBytes(), TwoCards);
}

int main(int argc, char** argv)
{
    TestReadOnlyDisk test(OwnMountNamespace());
    QCoreApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_readonlydisk.moc"
