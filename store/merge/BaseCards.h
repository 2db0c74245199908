#pragma once

#include "store/merge/KeyTable.h"
#include "store/merge/MergeUnits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a merge needs of its base: for each piece of the file (a card, or the
// lines before the first card), in file order, a hash of its key and a hash
// of its body as SameBody reads it, line ends and dropped lines aside. Far
// smaller than the file, and enough to tell whether a card was there and
// whether its text changed since.
class BaseCards final
{
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    struct Piece {
        std::uint64_t key = 0;
        std::uint64_t body = 0;
    };

    explicit BaseCards(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}
    // The pieces of a card file's bytes.
    static BaseCards ofCardFile(std::string_view bytes);
    // Bytes that bytes() made, checked by the checksum they end with; none
    // when they are not whole.
    static std::optional<BaseCards> parse(std::string_view bytes);

    // The pieces as a file keeps them, ending with their checksum.
    std::string bytes() const;
    // The same bytes in three runs, the pieces uncopied, and the checksum.
    struct Runs {
        std::string head;
        std::string_view pieces;
        std::string sum;
        std::uint64_t id = 0;
    };
    Runs runs() const;
    // The checksum bytes() ends with: what names this base.
    std::uint64_t id() const;

    std::size_t size() const { return pieces_.size(); }
    // Takes the first piece whose key hashes to key and that taken (a flag
    // for each piece) does not hold, and returns its body hash, or null;
    // guess walks on as KeyTable::take has it.
    const std::uint64_t* take(std::uint64_t key, std::uint32_t& guess,
                              std::vector<bool>& taken) const;
    // Starts loading where take looks key up, for a caller that knows the
    // keys it asks for a few ahead.
    void prefetch(std::uint64_t key) const { table().prefetch(key); }

private:
    BaseCards() = default;
    const KeyTable& table() const;

    std::vector<Piece> pieces_;
    // Built at the first find, so a base that is only written never needs it.
    mutable std::optional<KeyTable> table_;
};

// The hash of a piece's key.
std::uint64_t KeyHash(std::string_view key);
// The hash of a piece's body as SameBody compares it: every line it keeps,
// each with a CR LF.
std::uint64_t BodyHash(std::string_view body);
