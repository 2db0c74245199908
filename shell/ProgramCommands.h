#pragma once

#include "shell/CardInput.h"
#include "shell/Command.h"

class CardBook;
class TViewableForm;

// What the running copy does for a command or a card that comes from
// outside, whichever way it came: the same as the tray's and the window's
// own buttons do.
class ProgramCommands final
{
public:
    ProgramCommands(TViewableForm& window, CardBook& cards);

    void run(Command command);
    // Adds the card as "Create Mib" does, stamped with today's date, and
    // lists it; throws InOutError when the file cannot take it.
    void add(const NewCard& card);

private:
    TViewableForm& window_;
    CardBook& cards_;
};
