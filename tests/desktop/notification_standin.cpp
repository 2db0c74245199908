// A stand-in for the desktop's notification service: it owns
// org.freedesktop.Notifications on the session bus, writes each call it gets
// to standard output as one line of JSON, and on a line from standard input
// acts as a user would on a notice:
//
//   invoke <id> <action>   the user chose an action; the notice then closes
//   close <id> <reason>    the notice went without one
//   token <id> <token>     an activation token for the action to come
//
// CloseNotification closes a notice that is up, and fails for any other, as
// the desktops' services do. Options: --capabilities a,b,c (what
// GetCapabilities answers; "actions" when not given), --refuse (every Notify
// fails) and --keep-answered (a notice stays up after an action, as dunst's
// do). It prints "ready" once it owns the name.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace
{

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
// Why a notice went: the user dismissed it, or its sender closed it.
constexpr uint DismissedByUser = 2;
constexpr uint ClosedBySender = 3;

void Record(const QJsonObject& call)
{
    std::fputs(QJsonDocument(call).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    std::fflush(stdout);
}

// A hint as text: an image as its width x height, anything else as it reads.
QString HintText(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return value.toString();
    const QDBusArgument argument = value.value<QDBusArgument>();
    int width = 0;
    int height = 0;
    argument.beginStructure();
    argument >> width >> height;
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

} // namespace

class NotificationServer final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    NotificationServer(QStringList capabilities, bool refuse, bool keepAnswered)
        : capabilities_(std::move(capabilities)), refuse_(refuse), keepAnswered_(keepAnswered)
    {
    }

    void act(const QString& command)
    {
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != 3)
            return;
        const uint id = words[1].toUInt();
        if (words[0] == QStringLiteral("invoke")) {
            emit ActionInvoked(id, words[2]);
            if (!keepAnswered_ && open_.remove(id))
                emit NotificationClosed(id, DismissedByUser);
        } else if (words[0] == QStringLiteral("close")) {
            open_.remove(id);
            emit NotificationClosed(id, words[2].toUInt());
        } else if (words[0] == QStringLiteral("token")) {
            emit ActivationToken(id, words[2]);
        }
    }

public slots:
    QStringList GetCapabilities()
    {
        Record({{QStringLiteral("call"), QStringLiteral("GetCapabilities")}});
        return capabilities_;
    }

    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout)
    {
        QJsonObject hintTexts;
        for (auto hint = hints.cbegin(); hint != hints.cend(); ++hint)
            hintTexts.insert(hint.key(), HintText(hint.value()));
        const uint id = ++lastId_;
        Record({{QStringLiteral("call"), QStringLiteral("Notify")},
                {QStringLiteral("id"), int(id)},
                {QStringLiteral("app_name"), appName},
                {QStringLiteral("replaces_id"), int(replacesId)},
                {QStringLiteral("app_icon"), appIcon},
                {QStringLiteral("summary"), summary},
                {QStringLiteral("body"), body},
                {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                {QStringLiteral("hints"), hintTexts},
                {QStringLiteral("expire_timeout"), expireTimeout}});
        if (refuse_)
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
        else
            open_.insert(id);
        return id;
    }

    void CloseNotification(uint id)
    {
        Record({{QStringLiteral("call"), QStringLiteral("CloseNotification")},
                {QStringLiteral("id"), int(id)}});
        if (open_.remove(id))
            emit NotificationClosed(id, ClosedBySender);
        else
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such notification"));
    }

    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("Tindalor tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification stand-in");
    }

signals:
    void ActivationToken(uint id, const QString& activationToken);
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QStringList capabilities_;
    bool refuse_;
    bool keepAnswered_;
    QSet<uint> open_;
    uint lastId_ = 0;
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption capabilities(QStringLiteral("capabilities"),
                                          QStringLiteral("What GetCapabilities answers."),
                                          QStringLiteral("list"), QStringLiteral("actions"));
    const QCommandLineOption refuse(QStringLiteral("refuse"),
                                    QStringLiteral("Every Notify fails."));
    const QCommandLineOption keepAnswered(QStringLiteral("keep-answered"),
                                          QStringLiteral("A notice stays up after an action."));
    options.addOptions({capabilities, refuse, keepAnswered});
    options.process(application);

    NotificationServer server(
        options.value(capabilities).split(QLatin1Char(','), Qt::SkipEmptyParts),
        options.isSet(refuse), options.isSet(keepAnswered));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(Path, &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(Service)) {
        std::fprintf(stderr, "cannot own %s\n", qPrintable(Service));
        return 1;
    }

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            server.act(QString::fromUtf8(pending.left(end)));
    });
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "notification_standin.moc"
