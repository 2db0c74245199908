/*
 * Decides whether a start ends early, and with which exit code. The constructor reads and checks
 * the card of --add, endAtOnce deals with answers and refusals, and endBeside then chooses by
 * whether a copy runs. No code from either means that the program goes on to run. endAtOnce must
 * come first: addToCardFile counts on a card that was accepted.
 */
#include "shell/StartOptions.h"

#include "platform/io/InOutError.h"
#include "platform/io/UserDataFolder.h"
#include "shell/RunningCopy.h"
#include "window/CardBook.h"
#include "window/CardText.h"
#include "window/DateStamp.h"

#include <QCoreApplication>

#include <iostream>

namespace
{

constexpr int Failed = 1;

int Print(const CommandLine::Answer& answer)
{
    (answer.toStandardError ? std::cerr : std::cout) << answer.text.toLocal8Bit().constData();
    return answer.exitCode;
}

int Fail(const QString& words)
{
    return Print({QStringLiteral("tindalor: ") + words + u'\n', true, Failed});
}

} // namespace

StartOptions::StartOptions(const CommandLine& line, std::istream& lines) : line_(line)
{
    // Standard input is read only for --add, since reading it could keep another start waiting.
    if (line_.answer || !line_.addId)
        return;
    cardLines_ = LinesUpToEmpty(lines);
    std::variant<NewCard, QString> card = CheckedCard(*line_.addId, cardLines_);
    if (const QString* words = std::get_if<QString>(&card))
        refusal_ = *words;
    else
        card_ = std::get<NewCard>(std::move(card));
}

std::optional<int> StartOptions::endAtOnce() const
{
    if (line_.answer)
        return Print(*line_.answer);
    if (refusal_)
        return Fail(*refusal_);
    return std::nullopt;
}

std::optional<int> StartOptions::endBeside(bool copyRuns, int& argc, char** argv) const
{
    // --at-login alone is plain too, so beside a running copy it ends with 0.
    const bool plain = !line_.command && !line_.addId;
    if (copyRuns) {
        // A plain later start leaves the running copy as it was.
        if (plain)
            return 0;
        return passToRunningCopy(argc, argv);
    }
    if (line_.addId)
        return addToCardFile();
    if (line_.command && !StartsProgram(*line_.command))
        return 0;
    return std::nullopt;
}

int StartOptions::passToRunningCopy(int& argc, char** argv) const
{
    // Qt keeps the reference to argc, so it is passed by reference down to here. Only one
    // application object may exist at a time, so the program's own must not be made yet.
    const QCoreApplication application(argc, argv);
    const std::unique_ptr<RunningCopy> copy = ReachRunningCopy();
    // A plain start never gets here, and Parse refuses --add together with a command, so exactly
    // one of the two is set.
    const std::optional<QString> failure =
        line_.addId ? copy->add(*line_.addId, cardLines_) : copy->send(*line_.command);
    return failure ? Fail(*failure) : 0;
}

int StartOptions::addToCardFile() const
{
    try {
        CardBook::addUnlisted(UserDataFolder(), UserStateFolder(), card_->id,
                              TextForCardFile(TodaysDateStamp()), card_->lines);
    } catch (const InOutError& error) {
        return Fail(QString::fromLocal8Bit(error.what()) + u'.');
    }
    return 0;
}
