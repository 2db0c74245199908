#pragma once

#include "RemovedCards.h"

#include <cstddef>
#include <string>
#include <vector>

class TextFile;

// The two ways the card file is rewritten, line by line from in to out. Every
// line is written with CR LF, and nothing after a Ctrl-Z is written again.

// Copies the lines without each card whose header equals header, and without
// empty and single-space lines anywhere. Returns the cards taken out whose
// header the card list shows.
RemovedCards CopyWithoutCard(const std::string& header, TextFile& in, TextFile& out);

// Copies every line and puts each removed card back before the header that
// now holds its place in the card list, or after the last line when the list
// is shorter. Returns the places the cards now hold in the list, ascending.
std::vector<std::size_t> CopyWithCardsBack(const RemovedCards& removed, TextFile& in,
                                           TextFile& out);
