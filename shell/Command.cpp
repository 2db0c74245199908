/*
 * Keeps the names and help text of the commands in one table and searches it both ways, from a
 * command to its texts and from an action name back to its command.
 */
#include "shell/Command.h"

#include <iterator>

namespace
{

struct Names {
    Command command;
    const char* option;
    const char* action;
    const char* help;
};

constexpr Names Table[] = {
    {Command::Show, "show", "show", "Shows the reminder window and brings it to the front."},
    {Command::Toggle, "toggle", "toggle",
     "Hides the reminder window when it is the active window, else shows it."},
    {Command::NewCard, "new", "new-card",
     "Shows the reminder window with the ID field empty and focused, ready for a new card."},
    {Command::Hide, "hide", "hide", "Hides the reminder window, as \"Hide Mib\" does."},
    {Command::Quit, "quit", "quit", "Ends the running program, as \"Exit Mib\" does."},
};
// Stops the build when a command is added in one place only. It compares counts, so each command
// still needs a row of its own.
static_assert(std::size(Table) == std::size(EveryCommand));

const Names& NamesOf(Command command)
{
    for (const Names& names : Table) {
        if (names.command == command)
            return names;
    }
    // Reached only for a value without a row; the first row gives the reference something valid to
    // refer to.
    return Table[0];
}

} // namespace

QString OptionName(Command command)
{
    return QString::fromLatin1(NamesOf(command).option);
}

QString ActionName(Command command)
{
    return QString::fromLatin1(NamesOf(command).action);
}

std::optional<Command> CommandForAction(const QString& action)
{
    for (const Names& names : Table) {
        // The match is exact and on action names only: "new-card" gives NewCard, while the option
        // name "new" gives nothing.
        if (action == QLatin1String(names.action))
            return names.command;
    }
    return std::nullopt;
}

QString CommandHelp(Command command)
{
    return QString::fromLatin1(NamesOf(command).help);
}

bool StartsProgram(Command command)
{
    // Hide and Quit give false, and so does a new command until it is named here.
    return command == Command::Show || command == Command::Toggle || command == Command::NewCard;
}
