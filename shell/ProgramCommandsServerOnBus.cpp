/*
 * Serves the commands over the session bus. The server only owns an ApplicationOnBus, made with it
 * and destroyed with it, which does the work.
 */
#include "shell/ApplicationOnBus.h"
#include "shell/ProgramCommandsServer.h"

namespace
{

class ServerOnBus final : public ProgramCommandsServer
{
public:
    explicit ServerOnBus(ProgramCommands& commands)
        : application_(commands, QDBusConnection::sessionBus())
    {
    }

private:
    ApplicationOnBus application_;
};

} // namespace

std::unique_ptr<ProgramCommandsServer> ServeProgramCommands(ProgramCommands& commands)
{
    return std::make_unique<ServerOnBus>(commands);
}
