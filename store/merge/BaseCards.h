#pragma once

#include "store/merge/KeptBody.h"
#include "store/merge/MergeUnits.h"

#include <cstdint>
#include <cstring>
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
    // The pieces' hashes as bytes, key then body for each, laid out as
    // bytes() keeps them, so a base read from its file is used where it
    // was read.
    class Pieces final
    {
    public:
        static constexpr std::size_t Size = 2 * sizeof(std::uint64_t);

        Pieces() = default;
        // The count pieces that start at first in bytes.
        Pieces(std::string bytes, std::size_t first, std::size_t count);

        void reserve(std::size_t count) { bytes_.reserve(count * Size); }
        void add(std::uint64_t key, std::uint64_t body);
        void setLastBody(std::uint64_t body);
        std::size_t size() const { return (bytes_.size() - first_) / Size; }
        std::uint64_t key(std::size_t at) const { return get(first_ + at * Size); }
        std::uint64_t body(std::size_t at) const
        {
            return get(first_ + at * Size + sizeof(std::uint64_t));
        }
        std::string_view bytes() const { return std::string_view(bytes_).substr(first_); }

    private:
        std::uint64_t get(std::size_t at) const
        {
            std::uint64_t value;
            std::memcpy(&value, bytes_.data() + at, sizeof value);
            return value;
        }

        std::string bytes_;
        std::size_t first_ = 0;
    };

    explicit BaseCards(Pieces pieces) : pieces_(std::move(pieces)) {}
    // The pieces of a card file's bytes.
    static BaseCards ofCardFile(std::string_view bytes);
    // Bytes that bytes() made, checked by the checksum they end with; none
    // when they are not whole. The pieces stay where they were read.
    static std::optional<BaseCards> parse(std::string bytes);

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
    // The hashes of the piece at place: of its key, and of its body.
    std::uint64_t keyAt(std::size_t place) const { return pieces_.key(place); }
    std::uint64_t bodyAt(std::size_t place) const { return pieces_.body(place); }
    // Where the hashes of the piece at place are kept.
    const char* pieceAt(std::size_t place) const
    {
        return pieces_.bytes().data() + place * Pieces::Size;
    }

private:
    BaseCards() = default;

    Pieces pieces_;
};

// The hash of a piece's key.
std::uint64_t KeyHash(std::string_view key);
// The hash of a piece's body as SameBody compares it: every line it keeps,
// each with a CR LF.
std::uint64_t BodyHash(std::string_view body);
// The same for a body whose form a caller keeps.
std::uint64_t BodyHash(BodyForm& body);
