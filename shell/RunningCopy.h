#pragma once

#include "shell/Command.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The way a later start reaches the copy of the program that runs: one
// implementation for each system, chosen by the build.
class RunningCopy
{
public:
    virtual ~RunningCopy() = default;

    // Has the running copy carry out command; the words of the failure, or
    // none when it did.
    virtual std::optional<QString> send(Command command) = 0;
    // Has the running copy add the card of this ID and these lines and list
    // it; the words of the failure (the card refused or not written), or
    // none when it did.
    virtual std::optional<QString> add(const QString& id, const QStringList& lines) = 0;
};

// The running copy of the program, reached the way this system has; the
// caller's activation token goes with each request.
std::unique_ptr<RunningCopy> ReachRunningCopy();
