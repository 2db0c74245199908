/*
 * Hands a command or a card to the running copy as a D-Bus method call that blocks for its reply.
 * send and add both go through call, which first lets waitForCopy look for the copy's bus name. An
 * empty result means success; otherwise it holds the words of the failure.
 */
#include "shell/RunningCopyOnBus.h"

#include "shell/BusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace
{

// A copy that has just started takes the name once it has read its cards,
// which on a large card file and a slow disk takes a while.
constexpr std::chrono::seconds CopyComesUpWithin{20};
// Within the 20 seconds this makes at most about 400 looks.
constexpr std::chrono::milliseconds LookAgainAfter{50};

} // namespace

std::unique_ptr<RunningCopy> ReachRunningCopy()
{
    return std::make_unique<RunningCopyOnBus>(QDBusConnection::sessionBus());
}

RunningCopyOnBus::RunningCopyOnBus(const QDBusConnection& bus) : bus_(bus)
{
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        platformData_.insert(QStringLiteral("activation-token"), token);
}

std::optional<QString> RunningCopyOnBus::send(Command command)
{
    // The arguments are the action's name, its parameters and the platform data; the list of
    // parameters is empty, as a command takes none.
    return call(BusNames::Application, QStringLiteral("ActivateAction"),
                {ActionName(command), QVariantList(), platformData_});
}

std::optional<QString> RunningCopyOnBus::add(const QString& id, const QStringList& lines)
{
    return call(BusNames::Cards, QStringLiteral("Add"), {id, lines});
}

std::optional<QString> RunningCopyOnBus::waitForCopy() const
{
    if (!bus_.isConnected())
        return QStringLiteral("No session bus to reach the running copy by: ") +
               bus_.lastError().message();
    const QDeadlineTimer deadline(CopyComesUpWithin);
    // The name is looked for before the deadline is tested, so a copy already up costs no sleep.
    while (!bus_.interface()->isServiceRegistered(BusNames::Service)) {
        if (deadline.hasExpired())
            return QStringLiteral("The running copy does not answer on the session bus.");
        QThread::msleep(static_cast<unsigned long>(LookAgainAfter.count()));
    }
    return std::nullopt;
}

std::optional<QString> RunningCopyOnBus::call(const QString& interface, const QString& method,
                                              const QVariantList& arguments) const
{
    if (const std::optional<QString> failure = waitForCopy())
        return failure;
    QDBusMessage message =
        QDBusMessage::createMethodCall(BusNames::Service, BusNames::Path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus_.call(message);
    // A call that gets no reply in time also comes back as an error message. The values of another
    // reply are not read.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage();
    return std::nullopt;
}
