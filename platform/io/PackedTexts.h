#pragma once

#include "platform/io/GrowingArray.h"
#include "platform/io/OffsetList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Texts kept one after another in a single buffer, with where each one
// starts: the store lists every card's header line in it, or every card's
// body. A text costs its bytes and a four-byte offset while the buffer stays
// under 4 GiB, where a string apiece would cost a heap block each.
class PackedTexts final
{
public:
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t at) const
    {
        const std::size_t start = starts_[at];
        const std::size_t end = at + 1 < size() ? starts_[at + 1] : bytes_.size();
        return {bytes_.data() + start, end - start};
    }

    // Every text's bytes, one after another.
    std::string_view bytes() const { return {bytes_.data(), bytes_.size()}; }

    // Inline: listing a file calls it once a card.
    void append(std::string_view text)
    {
        starts_.push_back(bytes_.size());
        bytes_.append(text.data(), text.size());
    }
    // The same, where the bytes from text's start to readableEnd may be
    // read: a header's few bytes are then copied without a call.
    void append(std::string_view text, const char* readableEnd)
    {
        starts_.push_back(bytes_.size());
        bytes_.appendFew<32>(text.data(), text.size(),
                             static_cast<std::size_t>(readableEnd - text.data()));
    }
    // Adds bytes to the end of the last text.
    void extendLast(std::string_view more) { bytes_.append(more.data(), more.size()); }
    // Takes over more's texts after these.
    void append(PackedTexts&& more);
    void insert(std::size_t at, std::string_view text);
    void erase(std::size_t at);
    // The first text that is these bytes, or size() when none is.
    std::size_t find(std::string_view text) const;
    // Room for texts of this many bytes in all, as many as a file of that
    // length can hold, without moving the bytes there are.
    void reserveBytes(std::size_t bytes) { bytes_.reserveMore(bytes); }
    // Gives back what growing or a reserve left unused, once every text is
    // in.
    void shrinkToFit();
    void swap(PackedTexts& other) noexcept;

private:
    GrowingArray<char> bytes_;
    OffsetList<std::uint32_t> starts_;
};
