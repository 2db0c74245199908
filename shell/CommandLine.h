#pragma once

#include "shell/Command.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the program's arguments ask for: a start (with the session, or with
// a command for the running copy), a card to add, or an answer printed at
// once (help, version, a wrong argument).
struct CommandLine {
    // Reads the arguments, the program's name first.
    static CommandLine Parse(const QStringList& arguments);

    // When set, the program prints this and ends with this exit code.
    struct Answer {
        QString text;
        bool toStandardError = false;
        int exitCode = 0;
    };
    std::optional<Answer> answer;
    std::optional<Command> command;
    // The ID of --add, whose lines come on standard input.
    std::optional<QString> addId;
    // Started with the session (--at-login).
    bool atLogin = false;
};
