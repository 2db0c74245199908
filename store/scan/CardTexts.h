#pragma once

class PackedTexts;
class TextFile;

// Every listed card of the open file with its body, read to the end in one
// pass. Each entry is the card's body lines as the file holds them, line
// ends and all, in the order the card list shows the cards.
PackedTexts EveryCardBody(TextFile& file);
