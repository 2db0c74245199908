#pragma once

#include <functional>
#include <string>

// What goes with a card besides its lines, kept elsewhere in the program (its
// reminder, say): a delete takes it away and records how to give it back in
// that delete's own undo entry, so taking the delete back brings it too.
class DeletedCardKeeper
{
public:
    using GiveBack = std::function<void()>;

    virtual ~DeletedCardKeeper() = default;

    // The cards with this header left the file: takes away what went with
    // them; the answer puts it back, and is empty when there was nothing.
    virtual GiveBack cardsDeleted(const std::string& header) = 0;
};
