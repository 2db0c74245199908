#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct FileChanges;

// A card a deletion took out of the card file: its place in the card list as
// it was, and its lines as they were, header first, each without its line end.
struct RemovedCard {
    std::size_t position = 0;
    std::vector<std::string> lines;
};

// The cards one deletion took out, in file order; kept in memory only, so
// that the deletion can be taken back during this run.
struct RemovedCards {
    std::vector<RemovedCard> cards;
    // What the deletion changed in the file, byte for byte, which only the
    // store reads; none when the cards were gathered some other way.
    std::shared_ptr<const FileChanges> changes;

    // The cards' places in the card list as it was, ascending.
    std::vector<std::size_t> positions() const
    {
        std::vector<std::size_t> places;
        places.reserve(cards.size());
        for (const RemovedCard& card : cards)
            places.push_back(card.position);
        return places;
    }
};

// What TakeBackDelete did: the places (0-based, ascending) the cards now hold
// in the card list, once the new file is in place.
struct TakenBackCards {
    std::vector<std::size_t> places;
    // The code of the InOutError raised when the folder could not be put on
    // disk afterwards (0: none): the cards are back, but the error is still
    // to be told.
    int unsyncedError = 0;
};
