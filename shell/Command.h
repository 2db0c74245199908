#pragma once

#include <QString>

#include <optional>

// What a start with an option, or the desktop over the bus, asks of the
// running copy.
enum class Command { Show, Toggle, NewCard, Hide, Quit };

// The command's name as an option of the command line ("new" for --new).
QString OptionName(Command command);
// The command's name as an action of the program on the bus ("new-card").
QString ActionName(Command command);
// The command an action name stands for; none for another name.
std::optional<Command> CommandForAction(const QString& action);
// What the command does, in the words of the program's help.
QString CommandHelp(Command command);
// Whether the program starts for the command when no copy runs.
bool StartsProgram(Command command);
// Every command, in the order the help lists them.
constexpr Command EveryCommand[] = {Command::Show, Command::Toggle, Command::NewCard, Command::Hide,
                                    Command::Quit};
