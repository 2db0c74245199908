#include "store/merge/BaseCards.h"

#include "platform/io/ByteHash.h"
#include "platform/io/LineCursor.h"
#include "platform/io/TextFileBytes.h"
#include "store/format/CardFileBytes.h"

#include <cstring>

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
    Number value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Whether the body already reads as BodyHash reads it, as almost every body
// the program wrote does: then it is hashed in one piece, uncopied.
bool KeptAsItStands(std::string_view body)
{
    for (LineCursor cursor(body); !cursor.atEnd();)
        if (IsDroppedByRewrite(cursor.next()) || !cursor.lastEndedWithCrLf())
            return false;
    return true;
}

} // namespace

std::uint64_t KeyHash(std::string_view key)
{
    return ByteHash::of(key);
}

std::uint64_t BodyHash(std::string_view body)
{
    if (KeptAsItStands(body))
        return ByteHash::of(body);
    std::string kept;
    for (LineCursor cursor(body); !cursor.atEnd();) {
        const std::string_view line = cursor.next();
        if (!IsDroppedByRewrite(line))
            kept.append(line).append(CrLf);
    }
    return ByteHash::of(kept);
}

BaseCards::BaseCards(const std::vector<MergeUnit>& units)
{
    pieces_.reserve(units.size());
    for (const MergeUnit& unit : units)
        pieces_.push_back({KeyHash(unit.key), BodyHash(unit.body)});
}

BaseCards BaseCards::ofCardFile(std::string_view bytes)
{
    return BaseCards(SplitCards(bytes).units);
}

std::optional<BaseCards> BaseCards::parse(std::string_view bytes)
{
    constexpr std::size_t Fixed = Magic.size() + sizeof(std::uint64_t) * 2;
    if (bytes.size() < Fixed || bytes.substr(0, Magic.size()) != Magic)
        return std::nullopt;
    const auto count = Get<std::uint64_t>(bytes, Magic.size());
    if (count > (bytes.size() - Fixed) / sizeof(Piece) ||
        bytes.size() != Fixed + count * sizeof(Piece))
        return std::nullopt;
    const std::size_t sumAt = bytes.size() - sizeof(std::uint64_t);
    if (Get<std::uint64_t>(bytes, sumAt) != ByteHash::of(bytes.substr(0, sumAt)))
        return std::nullopt;
    BaseCards cards;
    cards.pieces_.resize(count);
    std::memcpy(cards.pieces_.data(), bytes.data() + Magic.size() + sizeof(std::uint64_t),
                count * sizeof(Piece));
    return cards;
}

BaseCards::Runs BaseCards::runs() const
{
    Runs runs{std::string(Magic),
              {reinterpret_cast<const char*>(pieces_.data()), pieces_.size() * sizeof(Piece)},
              {}};
    Put<std::uint64_t>(runs.head, pieces_.size());
    ByteHash sum;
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

void BaseCards::index() const
{
    std::size_t size = 16;
    while (size < pieces_.size() * 2)
        size *= 2;
    slots_.assign(size, None);
    next_.assign(pieces_.size(), None);
    std::vector<std::uint32_t> last(size, None);
    const std::size_t mask = size - 1;
    for (std::uint32_t place = 0; place < pieces_.size(); ++place) {
        std::size_t slot = pieces_[place].key & mask;
        while (slots_[slot] != None && pieces_[slots_[slot]].key != pieces_[place].key)
            slot = (slot + 1) & mask;
        if (slots_[slot] == None)
            slots_[slot] = place;
        else
            next_[last[slot]] = place;
        last[slot] = place;
    }
}

const std::uint64_t* BaseCards::find(std::string_view key, std::uint32_t n) const
{
    if (slots_.empty())
        index();
    const std::uint64_t hash = KeyHash(key);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] != None && pieces_[slots_[slot]].key != hash)
        slot = (slot + 1) & mask;
    std::uint32_t place = slots_[slot];
    for (std::uint32_t k = 0; place != None && k < n; ++k)
        place = next_[place];
    return place == None ? nullptr : &pieces_[place].body;
}
