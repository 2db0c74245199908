#pragma once

#include "store/rewrite/FileChanges.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class RecordedCopy;

// The ways the card file is rewritten, line by line through copy, which
// they finish.

// A card's lines as the file held them, header first, each without its line
// end, and its place in the card list.
struct CardLines {
    std::size_t position = 0;
    std::vector<std::string> lines;
};

// The cards a deletion's copy took out, in file order, and what it changed.
struct CutCards {
    std::vector<CardLines> cards;
    std::optional<FileChanges> changes;
};

// Copies the lines without each card whose header equals header, and without
// empty and single-space lines anywhere; every line gets CR LF, and nothing
// after a Ctrl-Z is written again. Returns the cards taken out whose header
// the card list shows, and what the copy changed.
CutCards CopyWithoutCard(const std::string& header, RecordedCopy& copy);

// Copies every line, with CR LF, and puts each card back before the header
// that now holds its place in the card list, or after the last line when
// the list is shorter. Returns the places the cards now hold in the list,
// ascending.
std::vector<std::size_t> CopyWithCardsBack(const std::vector<CardLines>& cards, RecordedCopy& copy);

// What became of a save's copy.
enum class BodyCopy { Replaced, Unchanged, CardNotThere };

// The body a save's copy replaced, each line without its line end, and what
// the copy changed.
struct OldBody {
    std::vector<std::string> lines;
    std::optional<FileChanges> changes;
};

// Copies every byte but the body of the card at place position in the card
// list, whose header must be header, which becomes body, each line with CR
// LF; when lines follow, the header gets CR LF if it ended otherwise, so
// none is joined with it. On Replaced, old receives the old body and what
// the copy changed. When the card is not there or its body already is body,
// the copy stops and is not to be used.
BodyCopy CopyWithBody(std::size_t position, const std::string& header,
                      const std::vector<std::string>& body, RecordedCopy& copy, OldBody& old);
