#pragma once

#include "platform/io/ByteHash.h"
#include "store/merge/BaseCards.h"

#include <cstddef>
#include <string_view>

// BaseCards::ofCardFile of a card file handed in runs of whole lines
// (TextFile::readWholeLines, up to its first Ctrl-Z), taken as they pass:
// the pieces' hashes are all it keeps, never the file's bytes.
class BaseCardsStream final
{
public:
    // Room for the pieces of a file of that many bytes.
    explicit BaseCardsStream(std::size_t fileSize);

    void add(std::string_view lines);
    BaseCards finish();

private:
    void addBody(const char* from, const char* to);
    // Hands the lines kept as they stand so far to the body's hash.
    void spillRun();
    void closePiece();

    BaseCards::Pieces pieces_;
    // The body's latest lines that already read as BodyHash reads them, in
    // the run of lines at hand: almost every body is one such stretch, and
    // is then hashed in one piece.
    const char* runStart_ = nullptr;
    const char* runEnd_ = nullptr;
    // The body's bytes as BodyHash reads them, before the run; used only
    // for a body that is not one stretch.
    ByteHash spilled_;
    bool hasSpilled_ = false;
};
