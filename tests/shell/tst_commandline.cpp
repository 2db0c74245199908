/*
 * Checks what CommandLine::Parse makes of the program's arguments. A line that can be run leaves
 * answer empty and fills command, addId and atLogin; a mistake, or a question for help or the
 * version, sets answer, which carries the text, the exit code and the choice of output stream.
 * Each of the three tests reads rows from its _data slot and puts the program's name in front,
 * where Parse is given it first.
 */
#include "shell/CommandLine.h"

#include <QTest>

// Test columns carry their values by meta type, which these declarations give the two optionals.
Q_DECLARE_METATYPE(std::optional<Command>)
Q_DECLARE_METATYPE(std::optional<QString>)

// The program's arguments read into what the start does.
class TestCommandLine final : public QObject
{
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void mistakesEndWithCodeTwo_data();
    void mistakesEndWithCodeTwo();
    void helpAndVersionGoToStandardOutput_data();
    void helpAndVersionGoToStandardOutput();
};

void TestCommandLine::requests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<std::optional<Command>>("command");
    QTest::addColumn<std::optional<QString>>("addId");
    QTest::addColumn<bool>("atLogin");
    // A row's values must have exactly the column's type, so a bare std::nullopt would not do for
    // an empty optional.
    const std::optional<Command> none;
    const std::optional<QString> noCard;
    QTest::newRow("plain") << QStringList() << none << noCard << false;
    QTest::newRow("--at-login") << QStringList{"--at-login"} << none << noCard << true;
    QTest::newRow("--show") << QStringList{"--show"} << std::optional(Command::Show) << noCard
                            << false;
    QTest::newRow("--toggle") << QStringList{"--toggle"} << std::optional(Command::Toggle) << noCard
                              << false;
    QTest::newRow("--new") << QStringList{"--new"} << std::optional(Command::NewCard) << noCard
                           << false;
    QTest::newRow("--hide") << QStringList{"--hide"} << std::optional(Command::Hide) << noCard
                            << false;
    QTest::newRow("--quit") << QStringList{"--quit"} << std::optional(Command::Quit) << noCard
                            << false;
    // atLogin is no command: it stands beside one, and both are kept.
    QTest::newRow("--show at login")
        << QStringList{"--at-login", "--show"} << std::optional(Command::Show) << noCard << true;
    QTest::newRow("--add ID") << QStringList{"--add", "Anna"} << none
                              << std::optional(QStringLiteral("Anna")) << false;
    // The space stays in the ID, since the argument comes as one string.
    QTest::newRow("--add=ID") << QStringList{"--add=Anna Lee"} << none
                              << std::optional(QStringLiteral("Anna Lee")) << false;
    // An ID that looks like an option is still the ID.
    QTest::newRow("--add -x") << QStringList{"--add", "--show"} << none
                              << std::optional(QStringLiteral("--show")) << false;
    // An empty ID is not the same as no --add: the optional holds an empty string, and Parse
    // passes it on instead of refusing it.
    QTest::newRow("--add empty") << QStringList{"--add", ""} << none << std::optional(QString())
                                 << false;
}

void TestCommandLine::requests()
{
    QFETCH(QStringList, arguments);
    QFETCH(std::optional<Command>, command);
    QFETCH(std::optional<QString>, addId);
    QFETCH(bool, atLogin);
    const CommandLine line = CommandLine::Parse(QStringList{"tindalor"} + arguments);
    QVERIFY(!line.answer);
    QVERIFY(line.command == command);
    // Both must hold a value or neither, else the test ends here, so the comparison below does not
    // read an empty optional.
    QCOMPARE(line.addId.has_value(), addId.has_value());
    if (addId)
        QCOMPARE(*line.addId, *addId);
    QCOMPARE(line.atLogin, atLogin);
}

void TestCommandLine::mistakesEndWithCodeTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The start of the message after the program's name; a row may stop early, as "Only one of"
    // does.
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown option") << QStringList{"--shwo"} << "Unknown option 'shwo'.";
    QTest::newRow("Qt's own option") << QStringList{"-platform", "xcb"} << "Unknown options";
    QTest::newRow("argument") << QStringList{"notes.txt"} << "Unexpected argument 'notes.txt'.";
    QTest::newRow("--add without ID") << QStringList{"--add"} << "Missing value after '--add'.";
    QTest::newRow("two commands") << QStringList{"--show", "--hide"} << "Only one of";
    // --add counts as a command here: it excludes the others and, in the next row, a second --add.
    QTest::newRow("a command and --add") << QStringList{"--new", "--add", "Anna"} << "Only one of";
    QTest::newRow("--add twice") << QStringList{"--add", "A", "--add", "B"} << "Only one of";
}

void TestCommandLine::mistakesEndWithCodeTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const CommandLine line = CommandLine::Parse(QStringList{"tindalor"} + arguments);
    // Ends the test when there is no answer, before the lines below read through it.
    QVERIFY(line.answer);
    QCOMPARE(line.answer->exitCode, 2);
    QVERIFY(line.answer->toStandardError);
    QVERIFY2(line.answer->text.startsWith(QStringLiteral("tindalor: ") + said),
             qPrintable(line.answer->text));
    QVERIFY(line.answer->text.endsWith(
        QStringLiteral("Try 'tindalor --help' for more information.\n")));
}

void TestCommandLine::helpAndVersionGoToStandardOutput_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("begins");
    QTest::newRow("--help") << "--help"
                            << "Usage: tindalor [options]\n";
    QTest::newRow("-h") << "-h"
                        << "Usage: tindalor [options]\n";
    // TINDALOR_VERSION is a string literal, joined with its neighbours; the line end right after
    // it keeps a longer version from passing.
    QTest::newRow("--version") << "--version"
                               << "tindalor " TINDALOR_VERSION "\n";
    QTest::newRow("-v") << "-v"
                        << "tindalor " TINDALOR_VERSION "\n";
}

void TestCommandLine::helpAndVersionGoToStandardOutput()
{
    QFETCH(QString, argument);
    QFETCH(QString, begins);
    // Beside a command too: nothing is done.
    const CommandLine line = CommandLine::Parse({"tindalor", "--quit", argument});
    QVERIFY(line.answer);
    QCOMPARE(line.answer->exitCode, 0);
    QVERIFY(!line.answer->toStandardError);
    QVERIFY2(line.answer->text.startsWith(begins), qPrintable(line.answer->text));
    // True for "-h" alone: "--help" has a dash as its second character, so the list of options is
    // checked in one row.
    if (argument.startsWith(QLatin1String("-h"))) {
        // Every option is told.
        for (const char* option : {"--at-login", "--show", "--toggle", "--new", "--hide", "--quit",
                                   "--add <ID>", "--version"})
            QVERIFY2(line.answer->text.contains(QLatin1String(option)), option);
    }
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
