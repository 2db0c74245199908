/*
 * Turns the argument list into one CommandLine: either an answer to print before ending, or what
 * the start asks for. Parse checks in a fixed order and returns at the first match: a parser
 * error, help, version, a stray argument, more than one request. The add ID and the login flag are
 * filled in only when all of these pass. Nothing is printed here and the program is not ended;
 * both are left to the caller.
 */
#include "shell/CommandLine.h"

#include <QCommandLineParser>

namespace
{

// A wrong argument ends the program with this code, as most programs do.
constexpr int UsageError = 2;
const QString ProgramName = QStringLiteral("tindalor");

CommandLine::Answer UsageMistake(const QString& what)
{
    return {ProgramName + QStringLiteral(": ") + what + QStringLiteral("\nTry '") + ProgramName +
                QStringLiteral(" --help' for more information.\n"),
            true, UsageError};
}

} // namespace

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps short reminder cards from the notification area. The options "
                       "other than --at-login go to the copy already running; --show, --toggle "
                       "and --new start one when none runs."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the program's version."));
    const QCommandLineOption atLogin(
        QStringLiteral("at-login"),
        QStringLiteral("Starts as the session's copy: waits for the panel, with no window."));
    const QCommandLineOption add(QStringLiteral("add"),
                                 QStringLiteral("Adds a card with this ID, its lines read from "
                                                "standard input up to the first empty line."),
                                 QStringLiteral("ID"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(atLogin);
    // The options, the count below and the list in its message all run over EveryCommand, so a
    // command added there needs no change here.
    for (const Command command : EveryCommand)
        parser.addOption(QCommandLineOption(OptionName(command), CommandHelp(command)));
    parser.addOption(add);

    CommandLine line;
    // parse() only reports a mistake, where process() would print it and exit by itself.
    if (!parser.parse(arguments)) {
        line.answer = UsageMistake(parser.errorText());
        return line;
    }
    if (parser.isSet(help)) {
        // WORKAROUND: without an application object Qt names the program
        // "<executable_name>" in the usage line.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), ProgramName);
        line.answer = Answer{text, false, 0};
        return line;
    }
    if (parser.isSet(version)) {
        line.answer = Answer{ProgramName + u' ' + QStringLiteral(TINDALOR_VERSION) + u'\n'};
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.answer = UsageMistake(QStringLiteral("Unexpected argument '%1'.")
                                       .arg(parser.positionalArguments().constFirst()));
        return line;
    }
    // --show --quit counts 2 and is refused. --at-login is not counted, so it may go with one of
    // the others.
    int asked = parser.isSet(add) ? 1 : 0;
    for (const Command command : EveryCommand) {
        if (parser.isSet(OptionName(command))) {
            line.command = command;
            ++asked;
        }
    }
    // --add given twice counts only 1 above, so its values are counted too. By now command may
    // already be set, so a caller must look at answer first.
    if (asked > 1 || parser.values(add).size() > 1) {
        QStringList names;
        for (const Command command : EveryCommand)
            names << QStringLiteral("--") + OptionName(command);
        names << QStringLiteral("--") + add.names().constFirst();
        line.answer = UsageMistake(
            QStringLiteral("Only one of %1 at a time.").arg(names.join(QStringLiteral(", "))));
        return line;
    }
    // Being set decides, not the value, so an empty ID still counts as --add.
    if (parser.isSet(add))
        line.addId = parser.value(add);
    line.atLogin = parser.isSet(atLogin);
    return line;
}
