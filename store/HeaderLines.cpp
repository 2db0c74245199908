/*
 * Edits the joined bytes and the start offsets together: a line's end is the next line's start, so
 * a change in length must move every later start by as much.
 */
#include "store/HeaderLines.h"

#include <utility>

void HeaderLines::append(std::string_view header)
{
    starts_.push_back(bytes_.size());
    bytes_.append(header.data(), header.size());
}

void HeaderLines::append(HeaderLines&& more)
{
    if (empty()) {
        swap(more);
        return;
    }
    // The bytes are joined only after this loop, as their old size is the base: with 10 held,
    // starts 0 and 4 become 10 and 14.
    for (std::size_t line = 0; line < more.size(); ++line)
        starts_.push_back(bytes_.size() + more.starts_[line]);
    bytes_.append(more.bytes_.data(), more.bytes_.size());
    more = HeaderLines();
}

void HeaderLines::insert(std::size_t line, std::string_view header)
{
    const std::size_t start = line < size() ? starts_[line] : bytes_.size();
    bytes_.insert(start, header.data(), header.size());
    // Shifting comes first, or the new line's own start would move too.
    starts_.shift(line, static_cast<std::int64_t>(header.size()));
    starts_.insert(line, start);
}

void HeaderLines::erase(std::size_t line)
{
    // Measured before anything is erased, since it comes from the starts.
    const std::size_t length = (*this)[line].size();
    bytes_.erase(starts_[line], length);
    starts_.erase(line);
    starts_.shift(line, -static_cast<std::int64_t>(length));
}

std::size_t HeaderLines::find(std::string_view header) const
{
    for (std::size_t line = 0; line < size(); ++line) {
        if ((*this)[line] == header)
            return line;
    }
    return size();
}

void HeaderLines::shrinkToFit()
{
    bytes_.shrinkToFit();
    starts_.shrinkToFit();
}

void HeaderLines::swap(HeaderLines& other) noexcept
{
    bytes_.swap(other.bytes_);
    std::swap(starts_, other.starts_);
}
