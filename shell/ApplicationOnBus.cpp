#include "shell/ApplicationOnBus.h"

#include "platform/io/InOutError.h"
#include "platform/shell/ActivationToken.h"
#include "shell/BusNames.h"
#include "shell/ProgramCommands.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>

#include <iostream>

namespace
{

// The platform data of a call names the caller's token either way.
void UseTokenOf(const QVariantMap& platformData)
{
    QString token = platformData.value(QStringLiteral("activation-token")).toString();
    if (token.isEmpty())
        token = platformData.value(QStringLiteral("desktop-startup-id")).toString();
    UseActivationToken(token);
}

} // namespace

// An interface of the running copy: what it runs, and the call under way,
// which an answer other than the plain reply goes to.
class CommandsAdaptor : public QDBusAbstractAdaptor
{
public:
    CommandsAdaptor(ProgramCommands& commands, const QDBusContext& call, QObject* parent)
        : QDBusAbstractAdaptor(parent), commands_(commands), call_(call)
    {
    }

protected:
    ProgramCommands& commands_;
    const QDBusContext& call_;
};

// The desktop's interface for starting and activating programs.
class FreedesktopApplication final : public CommandsAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    using CommandsAdaptor::CommandsAdaptor;

public slots:
    void Activate(const QVariantMap& platformData)
    {
        UseTokenOf(platformData);
        commands_.run(Command::Show);
    }
    // The program opens no files; a launcher that hands it some shows it.
    void Open(const QStringList& /*uris*/, const QVariantMap& platformData)
    {
        Activate(platformData);
    }
    void ActivateAction(const QString& action, const QVariantList& /*parameter*/,
                        const QVariantMap& platformData)
    {
        const std::optional<Command> command = CommandForAction(action);
        if (!command) {
            call_.sendErrorReply(QDBusError::InvalidArgs,
                                 QStringLiteral("No action named '%1'.").arg(action));
            return;
        }
        UseTokenOf(platformData);
        commands_.run(*command);
    }
};

// Cards handed over from outside, such as by a start with --add.
class CardsAdaptor final : public CommandsAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.olm.Tindalor.Cards")
public:
    using CommandsAdaptor::CommandsAdaptor;

public slots:
    // Adds the card of this ID and these lines, up to the first empty one,
    // as "Create Mib" does; a card refused or not written is an error reply
    // with the words the window would show.
    void Add(const QString& id, const QStringList& lines)
    {
        const std::variant<NewCard, QString> card = CheckedCard(id, lines);
        if (const QString* refusal = std::get_if<QString>(&card)) {
            call_.sendErrorReply(BusNames::Refused, *refusal);
            return;
        }
        try {
            commands_.add(std::get<NewCard>(card));
        } catch (const InOutError& error) {
            call_.sendErrorReply(BusNames::NotWritten, QString::fromLocal8Bit(error.what()) + u'.');
        }
    }
};

ApplicationOnBus::ApplicationOnBus(ProgramCommands& commands, const QDBusConnection& bus,
                                   QObject* parent)
    : QObject(parent), bus_(bus)
{
    // Without a session bus there is nobody to offer anything to.
    if (!bus_.isConnected())
        return;
    // Qt passes the call under way to the object the adaptors belong to.
    new FreedesktopApplication(commands, *this, this);
    new CardsAdaptor(commands, *this, this);
    if (!bus_.registerObject(BusNames::Path, this, QDBusConnection::ExportAdaptors) ||
        !bus_.registerService(BusNames::Service))
        std::cerr << "tindalor: cannot own " << BusNames::Service.toStdString()
                  << " on the session bus: " << bus_.lastError().message().toStdString()
                  << "; options of later starts will not reach this copy\n";
}

ApplicationOnBus::~ApplicationOnBus()
{
    if (!bus_.isConnected())
        return;
    bus_.unregisterService(BusNames::Service);
    bus_.unregisterObject(BusNames::Path);
}

#include "ApplicationOnBus.moc"
