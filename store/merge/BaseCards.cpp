/*
 * Reduces a card file to a pair of hashes per card, one of its key and one of its body, and packs
 * them as magic, count, pieces and a closing checksum. ofCardFile builds the list from card text,
 * bytes lays it out, and parse takes such bytes back only when size and checksum agree. The
 * checksum also serves as the id, so equal lists have equal ids.
 */
#include "store/merge/BaseCards.h"

#include "platform/io/ByteHash.h"
#include "platform/io/LineCursor.h"
#include "platform/io/TextFileBytes.h"
#include "store/format/CardFileBytes.h"

#include <cstring>

// The XXH3 ByteHash makes, compiled in: a call into the library costs more
// than hashing a twenty-byte key, and a merge hashes every card's.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{

// The file is this computer's own, never shared, so numbers are kept in
// the processor's own byte order.
constexpr std::string_view Magic = "tindalor base cards 1\n";

template <class Number> void Put(std::string& out, Number value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

template <class Number> Number Get(std::string_view bytes, std::size_t at)
{
    // Copied out, not cast: the count stands at offset 22, which is not aligned for eight bytes.
    // The caller checks the bounds.
    Number value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::uint64_t InlineHash(std::string_view bytes)
{
    return XXH3_64bits(bytes.data(), bytes.size());
}

} // namespace

std::uint64_t KeyHash(std::string_view key)
{
    return InlineHash(key);
}

std::uint64_t BodyHash(std::string_view body)
{
    BodyForm form(body);
    return BodyHash(form);
}

std::uint64_t BodyHash(BodyForm& body)
{
    // Then it is hashed in one piece, uncopied.
    if (body.kept())
        return InlineHash(body.bytes());
    // Dropped lines are left out and each kept one ends in CR LF, so the lines "a", "", "b" hash
    // as "a" and "b" alone would, the same as a body already in that form.
    std::string kept;
    for (LineCursor cursor(body.bytes()); !cursor.atEnd();) {
        const std::string_view line = cursor.next();
        if (!IsDroppedByRewrite(line))
            kept.append(line).append(CrLf);
    }
    return ByteHash::of(kept);
}

BaseCards::Pieces::Pieces(std::string bytes, std::size_t first, std::size_t count)
    : bytes_(std::move(bytes)), first_(first)
{
    // Cuts off the closing sum, so a piece added later follows the last one directly.
    bytes_.resize(first + count * Size);
}

void BaseCards::Pieces::add(std::uint64_t key, std::uint64_t body)
{
    Put(bytes_, key);
    Put(bytes_, body);
}

void BaseCards::Pieces::setLastBody(std::uint64_t body)
{
    // Needs a piece added before: its body hash is the buffer's last eight bytes.
    std::memcpy(&bytes_[bytes_.size() - sizeof body], &body, sizeof body);
}

BaseCards BaseCards::ofCardFile(std::string_view bytes)
{
    const std::string_view visible = AtEndMark(bytes).first;
    BaseCards cards;
    // As SplitCards reserves; the pieces themselves are never kept.
    cards.pieces_.reserve(visible.size() / 64 + 1);
    CardPieces pieces(visible);
    for (MergeUnit unit{}; pieces.next(unit);)
        cards.pieces_.add(KeyHash(unit.key), BodyHash(unit.body()));
    return cards;
}

std::optional<BaseCards> BaseCards::parse(std::string bytes)
{
    constexpr std::size_t First = Magic.size() + sizeof(std::uint64_t);
    constexpr std::size_t Fixed = First + sizeof(std::uint64_t);
    if (bytes.size() < Fixed || std::string_view(bytes).substr(0, Magic.size()) != Magic)
        return std::nullopt;
    const auto count = Get<std::uint64_t>(bytes, Magic.size());
    // Dividing first keeps a damaged, huge count from overflowing the product in the second test.
    // With 16-byte pieces, three cards need exactly 38 + 48 = 86 bytes.
    if (count > (bytes.size() - Fixed) / Pieces::Size ||
        bytes.size() != Fixed + count * Pieces::Size)
        return std::nullopt;
    const std::size_t sumAt = bytes.size() - sizeof(std::uint64_t);
    if (Get<std::uint64_t>(bytes, sumAt) != ByteHash::of(std::string_view(bytes).substr(0, sumAt)))
        return std::nullopt;
    return BaseCards(Pieces(std::move(bytes), First, count));
}

BaseCards::Runs BaseCards::runs() const
{
    Runs runs{std::string(Magic), pieces_.bytes(), {}};
    Put<std::uint64_t>(runs.head, pieces_.size());
    ByteHash sum;
    // Added in the order bytes joins them, so parse gets the same sum from one pass over the
    // whole.
    sum.add(runs.head);
    sum.add(runs.pieces);
    runs.id = sum.value();
    Put<std::uint64_t>(runs.sum, runs.id);
    return runs;
}

std::string BaseCards::bytes() const
{
    const Runs parts = runs();
    std::string out;
    out.reserve(parts.head.size() + parts.pieces.size() + parts.sum.size());
    return out.append(parts.head).append(parts.pieces).append(parts.sum);
}

std::uint64_t BaseCards::id() const
{
    return runs().id;
}
