#pragma once

#include <memory>

class ProgramCommands;

// The running copy's way in for the options of later starts and the
// desktop's requests, open while it lives: one implementation for each
// system, chosen by the build.
class ProgramCommandsServer
{
public:
    virtual ~ProgramCommandsServer() = default;
};

std::unique_ptr<ProgramCommandsServer> ServeProgramCommands(ProgramCommands& commands);
