#pragma once

#include "shell/CardInput.h"
#include "shell/CommandLine.h"

#include <iosfwd>
#include <optional>

// How the options a program is started with end the start, or what they
// leave for the program to do once it runs. Whatever ends a start is
// printed here: on standard output when asked for, else on standard error.
class StartOptions final
{
public:
    // With --add, the card's lines are read from lines and checked at once.
    StartOptions(const CommandLine& line, std::istream& lines);

    // The exit code when the start ends before anything else is done:
    // help, the version, a wrong argument, a card the input cannot make.
    std::optional<int> endAtOnce() const;
    // The exit code when the start ends without running the program: a
    // plain later start, a command or card handed to the running copy, a
    // card added to the file while none runs, --hide or --quit with
    // nothing to hide or end. The argument count and list are those of
    // main, for the application object the way to the running copy needs.
    std::optional<int> endBeside(bool copyRuns, int& argc, char** argv) const;

    // What the program does once it runs, for the command it was started with.
    std::optional<Command> command() const { return line_.command; }
    bool atLogin() const { return line_.atLogin; }

private:
    int passToRunningCopy(int& argc, char** argv) const;
    int addToCardFile() const;

    CommandLine line_;
    // --add's lines as read, for the running copy to check again; the card
    // they make, or the words that refuse it.
    QStringList cardLines_;
    std::optional<NewCard> card_;
    std::optional<QString> refusal_;
};
