#pragma once

#include <functional>
#include <string>

// What goes with a card besides its lines, kept elsewhere in the program (its
// reminder, say): a delete takes it away, and how to give it back is kept
// with that delete in the card book, so taking the delete back brings it too
// and nothing else keeps deleted cards' belongings.
class DeletedCardKeeper
{
public:
    using GiveBack = std::function<void()>;

    virtual ~DeletedCardKeeper() = default;

    // The cards with this header left the file: takes away what went with
    // them; the answer puts it back, and is empty when there was nothing.
    virtual GiveBack cardsDeleted(const std::string& header) = 0;
};
