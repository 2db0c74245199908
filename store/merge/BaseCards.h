#pragma once

#include "store/merge/KeyTable.h"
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
    // Takes the first piece whose key hashes to key and that taken (a flag
    // for each piece) does not hold, and returns its body hash, or none;
    // guess walks on as KeyTable::take has it.
    std::optional<std::uint64_t> take(std::uint64_t key, std::uint32_t& guess,
                                      std::vector<bool>& taken) const;
    // Starts loading where take looks key up, for a caller that knows the
    // keys it asks for a few ahead.
    void prefetch(std::uint64_t key) const { table().prefetch(key); }
    // Starts loading the piece take most likely finds for key, once the
    // slot prefetch loads is in.
    void prefetchPiece(std::uint64_t key) const;

private:
    BaseCards() = default;
    // Most finds are guessed in a few steps, so take and the table's
    // first look are inline; the table is built out of line.
    const KeyTable& table() const
    {
        if (!table_)
            buildTable();
        return *table_;
    }
    void buildTable() const;

    Pieces pieces_;
    // Built at the first find, so a base that is only written never needs it.
    mutable std::optional<KeyTable> table_;
};

inline std::optional<std::uint64_t> BaseCards::take(std::uint64_t key, std::uint32_t& guess,
                                                    std::vector<bool>& taken) const
{
    const std::uint32_t place = table().take(
        guess, taken, [this](std::uint32_t at) { return pieces_.key(at); },
        [&](std::uint32_t at) { return pieces_.key(at) == key; }, [key] { return key; });
    if (place == KeyTable::None)
        return std::nullopt;
    return pieces_.body(place);
}

// The hash of a piece's key.
std::uint64_t KeyHash(std::string_view key);
// The hash of a piece's body as SameBody compares it: every line it keeps,
// each with a CR LF.
std::uint64_t BodyHash(std::string_view body);
