#pragma once

#include "shell/RunningCopy.h"

#include <QDBusConnection>
#include <QVariantMap>

// The running copy reached over the session bus, at the name it owns there.
class RunningCopyOnBus final : public RunningCopy
{
public:
    // The caller's own activation token, XDG_ACTIVATION_TOKEN in its
    // environment, goes with every call as the desktop's launchers send it.
    explicit RunningCopyOnBus(const QDBusConnection& bus);

    std::optional<QString> send(Command command) override;
    std::optional<QString> add(const QString& id, const QStringList& lines) override;

private:
    // The words of the failure when the running copy is not on the bus.
    std::optional<QString> waitForCopy() const;
    std::optional<QString> call(const QString& interface, const QString& method,
                                const QVariantList& arguments) const;

    QDBusConnection bus_;
    QVariantMap platformData_;
};
