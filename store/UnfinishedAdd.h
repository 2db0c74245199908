#pragma once

#include <sys/types.h>

#include <string>

// A note kept beside the card file while a card is appended: the file's
// length before the card and with it. A long card takes several writes, and
// a process ended between them leaves half of it behind; the next start
// finds the note and cuts the file back to where the card began.
class UnfinishedAdd final
{
public:
    explicit UnfinishedAdd(const std::string& cardFile);

    // Before the card's first byte is written.
    void begin(off_t lengthBefore, off_t lengthAfter);
    // Once the card is on disk, or cut away after a failure.
    void end();
    // At the start, holding the lock: a card file that stopped between the
    // two lengths is cut back to the first, and the note goes.
    void repairLeftover();

private:
    std::string cardFile_;
    std::string noteFile_;
};
