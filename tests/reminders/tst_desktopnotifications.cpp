/*
 * Checks DesktopNotifications from both ends of a bus of the test's own, so the desktop's real
 * service is neither needed nor disturbed. init builds the bus, the service and the object under
 * test in that order, and cleanup takes them down in reverse. A test starts the service with the
 * options it needs, often through notifyOnce, then plays the service's side with invoke, close or
 * handOverToken and watches the Notifier signals. Messages cross the bus between processes, so
 * what they bring about is polled for with a timeout.
 */
#include "reminders/DesktopNotifications.h"
#include "tests/desktop/NotificationStandIn.h"
#include "tests/desktop/PrivateSessionBus.h"

#include <QApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

// Notices sent over a private session bus to the stand-in notification
// service, and the user's answers coming back.
namespace
{
// Milliseconds. A poll ends as soon as its condition holds, so the long limit costs time only when
// a test fails.
constexpr int Timeout = 10000;
// The sender's own key for the first notice; tests with two notices use Key + 1 for the other. It
// is apart from the id the service gives a notice, which is what the service's calls and signals
// carry.
constexpr quint64 Key = 7;

// A file that cannot be opened reads as empty, so a poll may start before the file has been
// created.
QString FileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The labels of a notice's actions that some service draws: xfce4-notifyd
// draws each labelled one as a button, the default action's too.
QStringList DrawnLabels(const QJsonObject& notice)
{
    const QJsonArray actions = notice.value(QStringLiteral("actions")).toArray();
    QStringList labels;
    // Keys and labels alternate in the list, so the labels have the odd indexes: for default, "",
    // show, Show the loop looks at 1 and 3 and keeps only the last.
    for (qsizetype label = 1; label < actions.size(); label += 2) {
        if (!actions.at(label).toString().isEmpty())
            labels << actions.at(label).toString();
    }
    return labels;
}
} // namespace

class TestDesktopNotifications final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // noticeCarriesTheProgramAndItsActions expects these names in the notice: this one as
        // app_name, the desktop file name as both app_icon and the desktop-entry hint.
        QApplication::setApplicationName(QStringLiteral("Tindalor"));
        QApplication::setDesktopFileName(QStringLiteral("org.olm.Tindalor"));
    }
    void init();
    void cleanup();

    void availableWhileTheServiceIsOnTheBus();
    void aServiceTheBusStartsOnDemandIsUsed();
    void noticeCarriesTheProgramAndItsActions();
    void bodyIsEscapedWhereTheServiceReadsMarkup_data();
    void bodyIsEscapedWhereTheServiceReadsMarkup();
    void answersComeBackByKey();
    void anAnsweredNoticeIsClosedAndAnswersOnce_data();
    void anAnsweredNoticeIsClosedAndAnswersOnce();
    void tokenGoesToTheWindowAShowRaises_data();
    void tokenGoesToTheWindowAShowRaises();
    void aRefusedNoticeFails();
    void aWithdrawnNoticeIsClosedAndAnswersNothing();

private:
    // Starts the stand-in with these options and sends one notice with Key.
    void notifyOnce(const QStringList& options, const QString& summary, const QString& body);

    // Declared in order of dependence, since members are destroyed from the last to the first: the
    // notifications go before the bus they are connected to, even without cleanup.
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<NotificationStandIn> service_;
    std::unique_ptr<DesktopNotifications> notifications_;
};

void TestDesktopNotifications::init()
{
    bus_ = std::make_unique<PrivateSessionBus>();
    QVERIFY2(bus_->start(), "dbus-daemon did not start (scripts/deps --test installs it)");
    // Built but not started: the tests choose its options, and availableWhileTheServiceIsOnTheBus
    // first needs a bus without it.
    service_ = std::make_unique<NotificationStandIn>(bus_->address());
    notifications_ = std::make_unique<DesktopNotifications>(bus_->connection());
}

void TestDesktopNotifications::cleanup()
{
    // The object under test uses a connection to the bus, so it goes first and the bus last.
    notifications_.reset();
    service_.reset();
    bus_.reset();
}

void TestDesktopNotifications::notifyOnce(const QStringList& options, const QString& summary,
                                          const QString& body)
{
    QVERIFY(service_->start(options));
    notifications_->notify(Key, summary, body);
    // Returning only after the service has recorded the notice lets the caller read
    // notices().front() at once, and makes a notice sent afterwards the second in the list.
    QTRY_COMPARE_WITH_TIMEOUT(service_->notices().size(), 1, Timeout);
}

void TestDesktopNotifications::availableWhileTheServiceIsOnTheBus()
{
    QVERIFY(!notifications_->available());
    QVERIFY(service_->start());
    // Once start has returned, available() has to be right without a wait, while the loss of the
    // service below is given time to arrive.
    QVERIFY(notifications_->available());
    service_->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!notifications_->available(), Timeout);
}

// As at login: the service is offered by the bus but not yet running.
void TestDesktopNotifications::aServiceTheBusStartsOnDemandIsUsed()
{
    QTemporaryDir folder;
    const QString calls = folder.filePath(QStringLiteral("calls"));
    // The stand-in runs until its input ends: the test holds it open.
    const QString input = folder.filePath(QStringLiteral("input"));
    QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    QFile holdOpen(input);
    // Opening a FIFO for both reading and writing does not wait for another process on Linux. As
    // this end can write, the service sees no end of input until holdOpen is closed when the test
    // returns.
    QVERIFY(holdOpen.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    // The bus from init is already running, and a service is offered before its bus starts, so a
    // new bus is needed. The notifications go first because they use the old connection.
    notifications_.reset();
    bus_ = std::make_unique<PrivateSessionBus>();
    // exec puts the service in the shell's place, so the process the bus started is the service
    // itself. It reads from the pipe, and what it prints goes to the calls file that the test
    // polls.
    QVERIFY(bus_->offerService(QStringLiteral("org.freedesktop.Notifications"),
                               QStringLiteral("/bin/sh -c \"exec '%1' < '%2' > '%3'\"")
                                   .arg(NotificationStandIn::program(), input, calls)));
    QVERIFY(bus_->start());
    notifications_ = std::make_unique<DesktopNotifications>(bus_->connection());

    // The test has started no service here: being on offer is enough to count as available.
    QVERIFY(notifications_->available());
    notifications_->notify(Key, QStringLiteral("[Anna] 2001/05/14"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(FileText(calls).contains(QStringLiteral("\"Notify\"")), Timeout);
    QVERIFY(FileText(calls).contains(QStringLiteral("[Anna] 2001/05/14")));
}

void TestDesktopNotifications::noticeCarriesTheProgramAndItsActions()
{
    notifyOnce({}, QStringLiteral("[Anna] 2001/05/14"), QStringLiteral("Dentist\nat nine"));
    const QJsonObject notice = service_->notices().front();
    QCOMPARE(notice.value("app_name").toString(), QStringLiteral("Tindalor"));
    // In the notification specification 0 asks for a new notice instead of replacing one that is
    // up.
    QCOMPARE(notice.value("replaces_id").toInt(), 0);
    QCOMPARE(notice.value("app_icon").toString(), QStringLiteral("org.olm.Tindalor"));
    QCOMPARE(notice.value("summary").toString(), QStringLiteral("[Anna] 2001/05/14"));
    QCOMPARE(notice.value("body").toString(), QStringLiteral("Dentist\nat nine"));
    // The default action stands for a click on the notice itself. It goes with an empty label, so
    // that a service which draws every labelled action shows two buttons and not three.
    QCOMPARE(notice.value("actions").toArray().toVariantList(),
             QVariantList({"default", "", "show", "Show", "snooze", "Snooze 10 Minutes"}));
    QCOMPARE(DrawnLabels(notice), QStringList({"Show", "Snooze 10 Minutes"}));
    // Never expires.
    QCOMPARE(notice.value("expire_timeout").toInt(), 0);
    const QJsonObject hints = notice.value("hints").toObject();
    QCOMPARE(hints.value("desktop-entry").toString(), QStringLiteral("org.olm.Tindalor"));
    QCOMPARE(hints.value("image-data").toString(), QStringLiteral("48x48"));
    // The service was asked what it reads before the notice went.
    QCOMPARE(service_->calls().front().value("call").toString(), QStringLiteral("GetCapabilities"));
}

void TestDesktopNotifications::bodyIsEscapedWhereTheServiceReadsMarkup_data()
{
    QTest::addColumn<QString>("capabilities");
    QTest::addColumn<QString>("body");

    const QString text = QStringLiteral("<a href=\"x\">&amp; 1 > 0</a>\n<img src=\"y\"/>");
    // The ampersand is escaped as well as the angle brackets, so text that already reads like an
    // entity is shown as it was typed. Double quotes stay as they are, since they mean nothing
    // outside a tag.
    QTest::newRow("body-markup") << QStringLiteral("actions,body-markup")
                                 << QStringLiteral("&lt;a href=\"x\"&gt;&amp;amp; 1 &gt; "
                                                   "0&lt;/a&gt;\n&lt;img src=\"y\"/&gt;");
    // Without body-markup the same text has to arrive untouched, or the user would read the
    // escapes themselves.
    QTest::newRow("plain text only") << QStringLiteral("actions,body") << text;
}

void TestDesktopNotifications::bodyIsEscapedWhereTheServiceReadsMarkup()
{
    QFETCH(QString, capabilities);
    QFETCH(QString, body);
    notifyOnce({QStringLiteral("--capabilities"), capabilities}, QStringLiteral("[<b>] &"),
               QStringLiteral("<a href=\"x\">&amp; 1 > 0</a>\n<img src=\"y\"/>"));
    const QJsonObject notice = service_->notices().front();
    QCOMPARE(notice.value("body").toString(), body);
    // A summary is plain text to every service.
    QCOMPARE(notice.value("summary").toString(), QStringLiteral("[<b>] &"));
}

void TestDesktopNotifications::answersComeBackByKey()
{
    // The spies exist before the first notice is sent, so no answer can slip past them.
    QSignalSpy acted(notifications_.get(), &Notifier::actionInvoked);
    QSignalSpy closed(notifications_.get(), &Notifier::closed);
    notifyOnce({}, QStringLiteral("[A] 1"), QStringLiteral("a"));
    notifications_->notify(Key + 1, QStringLiteral("[B] 2"), QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(service_->notices().size(), 2, Timeout);
    // The service's ids are needed to play its side, while the signals are expected to carry the
    // sender's keys; the test holds both to check the translation.
    const int first = service_->notices().at(0).value("id").toInt();
    const int second = service_->notices().at(1).value("id").toInt();

    // An action, and the close that follows it, are one answer.
    service_->invoke(first, QStringLiteral("snooze"));
    QTRY_COMPARE_WITH_TIMEOUT(acted.size(), 1, Timeout);
    QCOMPARE(acted.front(), QVariantList({Key, QStringLiteral("snooze")}));
    service_->close(second, 2);
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, Timeout);
    QCOMPARE(closed.front(), QVariantList({Key + 1}));
    // What the service says of notices not ours, or no longer up, is no answer.
    service_->close(first, 1);
    // No notice has this id, while the close before it names a notice that has already been
    // answered.
    service_->close(second + 100, 1);
    // Nothing is expected to come, so there is nothing to poll for; the fixed wait gives a stray
    // signal time to arrive before the counts are read.
    QTest::qWait(200);
    QCOMPARE(acted.size(), 1);
    QCOMPARE(closed.size(), 1);
}

void TestDesktopNotifications::anAnsweredNoticeIsClosedAndAnswersOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("service");

    const QStringList closesItself;
    const QStringList keepsIt = {QStringLiteral("--keep-answered")};
    // Each of the three actions runs against both kinds of service, which makes six rows.
    for (const QString& action :
         {NoticeAction::Show, NoticeAction::Snooze, NoticeAction::Default}) {
        QTest::addRow("%s, the service closes it too", qPrintable(action))
            << action << closesItself;
        QTest::addRow("%s, the service keeps it up", qPrintable(action)) << action << keepsIt;
    }
}

// Whether the service closed the notice itself (and so answers the close
// with an error) or closes it now, the action is the one answer; the other
// notice up stays up and answers for itself.
void TestDesktopNotifications::anAnsweredNoticeIsClosedAndAnswersOnce()
{
    QFETCH(QString, action);
    QFETCH(QStringList, service);
    QSignalSpy acted(notifications_.get(), &Notifier::actionInvoked);
    QSignalSpy closed(notifications_.get(), &Notifier::closed);
    QSignalSpy failed(notifications_.get(), &Notifier::failed);
    notifyOnce(service, QStringLiteral("[A] 1"), QStringLiteral("a"));
    notifications_->notify(Key + 1, QStringLiteral("[B] 2"), QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(service_->notices().size(), 2, Timeout);
    const int first = service_->notices().at(0).value("id").toInt();
    const int second = service_->notices().at(1).value("id").toInt();

    service_->invoke(first, action);
    // The object has to ask for the close whichever way the service behaves, and only for the
    // notice that was answered.
    QTRY_COMPARE_WITH_TIMEOUT(service_->closeRequests(), QList<int>({first}), Timeout);
    // The service's answer to the close comes before this one.
    service_->close(second, 2);
    // D-Bus keeps the order of one sender's messages. Once this close has been seen, an error
    // reply to the earlier close request has come in too, so failed can be checked without a
    // further wait.
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, Timeout);
    QCOMPARE(closed.front(), QVariantList({Key + 1}));
    QCOMPARE(acted.size(), 1);
    QCOMPARE(acted.front(), QVariantList({Key, action}));
    QVERIFY(failed.isEmpty());
    // Still one request: a notice that the service closes by itself is not closed again from this
    // side.
    QCOMPARE(service_->closeRequests(), QList<int>({first}));
}

void TestDesktopNotifications::tokenGoesToTheWindowAShowRaises_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("tokenOfThisNotice");
    QTest::addColumn<QByteArray>("handedToQt");

    QTest::newRow("Show") << QStringLiteral("show") << true << QByteArray("token-1");
    QTest::newRow("a click on the notice")
        << QStringLiteral("default") << true << QByteArray("token-1");
    QTest::newRow("Snooze raises nothing") << QStringLiteral("snooze") << true << QByteArray();
    // The token is given to the second notice and the action to the first, so a token kept without
    // its notice would be handed on wrongly here.
    QTest::newRow("another notice's token") << QStringLiteral("show") << false << QByteArray();
}

void TestDesktopNotifications::tokenGoesToTheWindowAShowRaises()
{
    QFETCH(QString, action);
    QFETCH(bool, tokenOfThisNotice);
    QFETCH(QByteArray, handedToQt);
    // The variable belongs to the whole process and outlives a test function, so it is cleared
    // before and after; otherwise one row's token could pass for the next one's.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QSignalSpy acted(notifications_.get(), &Notifier::actionInvoked);
    notifyOnce({}, QStringLiteral("[A] 1"), QStringLiteral("a"));
    notifications_->notify(Key + 1, QStringLiteral("[B] 2"), QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(service_->notices().size(), 2, Timeout);
    const int first = service_->notices().at(0).value("id").toInt();
    const int second = service_->notices().at(1).value("id").toInt();

    // The token comes before the action, as in the notification specification, so it has to be
    // kept with its notice until the action arrives.
    service_->handOverToken(tokenOfThisNotice ? first : second, QStringLiteral("token-1"));
    service_->invoke(first, action);
    QTRY_COMPARE_WITH_TIMEOUT(acted.size(), 1, Timeout);
    // Read once the action has been signalled, since a window raised in answer to it needs the
    // token by then. An unset variable reads as an empty array, which is what the last two rows
    // expect.
    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), handedToQt);
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void TestDesktopNotifications::aRefusedNoticeFails()
{
    QSignalSpy failed(notifications_.get(), &Notifier::failed);
    // A refused notice is still recorded by the service, so the wait in notifyOnce ends as usual;
    // the refusal then reaches the sender as failed with the notice's key.
    notifyOnce({QStringLiteral("--refuse")}, QStringLiteral("[A] 1"), QStringLiteral("a"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, Timeout);
    QCOMPARE(failed.front(), QVariantList({Key}));
}

void TestDesktopNotifications::aWithdrawnNoticeIsClosedAndAnswersNothing()
{
    QSignalSpy acted(notifications_.get(), &Notifier::actionInvoked);
    QSignalSpy closed(notifications_.get(), &Notifier::closed);
    notifyOnce({}, QStringLiteral("[A] 1"), QStringLiteral("a"));
    const int id = service_->notices().front().value("id").toInt();
    // Its number comes back with the answer to the notice.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Withdrawing is part of the poll: until the reply to the notice has brought its id
            // there is nothing to name in a close request. So withdraw has to bear being called
            // again for the same key.
            notifications_->withdraw(Key);
            const QList<QJsonObject> calls = service_->calls();
            return calls.back().value("call").toString() == QStringLiteral("CloseNotification");
        }(),
        Timeout);
    QCOMPARE(service_->calls().back().value("id").toInt(), id);
    // Both answers come after the withdrawal and have to be dropped, as the key is no longer
    // waiting for any.
    service_->invoke(id, QStringLiteral("show"));
    service_->close(id, 2);
    QTest::qWait(200);
    QVERIFY(acted.isEmpty());
    QVERIFY(closed.isEmpty());
}

QTEST_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"
