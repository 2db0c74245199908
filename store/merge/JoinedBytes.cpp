/*
 * Joins pieces by looking only at the last two bytes so far and the next piece's first.
 */
#include "store/merge/JoinedBytes.h"

#include "platform/io/TextFileBytes.h"

void JoinedBytes::add(std::string_view piece)
{
    if (piece.empty())
        return;
    if (!bytes_.empty()) {
        const char last = bytes_.back();
        const bool endsWithCrLf =
            last == LineFeed && bytes_.size() >= 2 && bytes_[bytes_.size() - 2] == CarriageReturn;
        // "a" CR then LF "b" becomes "a" CR LF LF "b"; before any other byte the CR stands alone.
        if (last == CarriageReturn) {
            if (piece.front() == LineFeed)
                bytes_.push_back(LineFeed);
        } else if (!endsWithCrLf) {
            bytes_.push_back(CarriageReturn);
            bytes_.push_back(LineFeed);
        }
    }
    bytes_.append(piece);
}
