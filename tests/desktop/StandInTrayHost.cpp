/*
 * Runs a tray watcher as a child process and reads its items over a bus connection of the test's
 * own. That connection is made in the constructor, so the bus must be up by then; it outlasts
 * kill(), which lets start() bring up another watcher on the same bus.
 */
#include "tests/desktop/StandInTrayHost.h"

#include "tests/desktop/ChildProcess.h"
#include "tests/desktop/StandInProcess.h"
#include "tests/desktop/TrayItem.h"

StandInTrayHost::StandInTrayHost(QString busAddress)
    : busAddress_(std::move(busAddress)),
      connectionName_(QStringLiteral("stand-in-tray-host-%1").arg(quintptr(this), 0, 16))
{
    QDBusConnection::connectToBus(busAddress_, connectionName_);
}

StandInTrayHost::~StandInTrayHost()
{
    kill();
    QDBusConnection::disconnectFromBus(connectionName_);
}

bool StandInTrayHost::start()
{
    process_ = StartStandIn(QStringLiteral(STATUSNOTIFIER_STANDIN), busAddress_);
    return process_ != nullptr;
}

void StandInTrayHost::kill()
{
    if (!process_)
        return;
    process_->kill();
    process_->waitForFinished();
    process_.reset();
}

QDBusConnection StandInTrayHost::bus() const
{
    return QDBusConnection(connectionName_);
}

QStringList StandInTrayHost::registeredItems() const
{
    return RegisteredTrayItems(bus());
}
