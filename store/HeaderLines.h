#pragma once

#include "platform/io/GrowingArray.h"
#include "platform/io/OffsetList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The card list: every listed header line in file order, as the bytes the
// card file holds, one after another in a single buffer, with where each one
// starts. A card costs its header's bytes and a four-byte offset while the
// buffer stays under 4 GiB.
class HeaderLines final
{
public:
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t line) const
    {
        const std::size_t start = starts_[line];
        const std::size_t end = line + 1 < size() ? starts_[line + 1] : bytes_.size();
        return {bytes_.data() + start, end - start};
    }

    // Every line's bytes, one after another.
    std::string_view bytes() const { return {bytes_.data(), bytes_.size()}; }

    void append(std::string_view header);
    // Adds bytes to the end of the last line.
    void extendLast(std::string_view more) { bytes_.append(more.data(), more.size()); }
    // Takes over more's lines after these.
    void append(HeaderLines&& more);
    void insert(std::size_t line, std::string_view header);
    void erase(std::size_t line);
    // The first line that is these bytes, or size() when none is.
    std::size_t find(std::string_view header) const;
    // Room for lines of this many bytes in all, as many as a file of that
    // length can hold, without moving the bytes there are.
    void reserveBytes(std::size_t bytes) { bytes_.reserveMore(bytes); }
    // Gives back what growing or a reserve left unused, once a whole file is
    // listed.
    void shrinkToFit();
    void swap(HeaderLines& other) noexcept;

private:
    GrowingArray<char> bytes_;
    OffsetList<std::uint32_t> starts_;
};
