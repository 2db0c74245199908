#include "shell/ProgramCommands.h"

#include "window/CardBook.h"
#include "window/CardText.h"
#include "window/DateStamp.h"
#include "window/fVisible.h"

#include <QCoreApplication>

ProgramCommands::ProgramCommands(TViewableForm& window, CardBook& cards)
    : window_(window), cards_(cards)
{
}

void ProgramCommands::run(Command command)
{
    switch (command) {
    case Command::Show:
        window_.Show();
        return;
    case Command::Toggle:
        // One key for both: a window behind others is brought up, not hidden.
        if (window_.isVisible() && window_.isActiveWindow())
            window_.close();
        else
            window_.Show();
        return;
    case Command::NewCard:
        window_.NewCard();
        return;
    case Command::Hide:
        // As "Hide Mib" and the close box: the window is only hidden.
        window_.close();
        return;
    case Command::Quit:
        QCoreApplication::quit();
        return;
    }
}

void ProgramCommands::add(const NewCard& card)
{
    cards_.add(card.id, TextForCardFile(TodaysDateStamp()), card.lines);
}
