/*
 * Keeps bytes_ and starts_ in step while texts are joined, inserted and erased: a change of length
 * in the bytes needs the same shift in the starts after it.
 */
#include "platform/io/PackedTexts.h"

#include <utility>

void PackedTexts::append(PackedTexts&& more)
{
    if (empty()) {
        swap(more);
        return;
    }
    // Done before the bytes go in, while bytes_.size() is still where more's first text will land.
    for (std::size_t at = 0; at < more.size(); ++at)
        starts_.push_back(bytes_.size() + more.starts_[at]);
    bytes_.append(more.bytes_.data(), more.bytes_.size());
    more = PackedTexts();
}

void PackedTexts::insert(std::size_t at, std::string_view text)
{
    const std::size_t start = at < size() ? starts_[at] : bytes_.size();
    bytes_.insert(start, text.data(), text.size());
    // Starts 0, 3, 7 with 2 bytes put in at 1 become 0, 5, 9 here, then 0, 3, 5, 9 below.
    starts_.shift(at, static_cast<std::int64_t>(text.size()));
    starts_.insert(at, start);
}

void PackedTexts::erase(std::size_t at)
{
    // Read first, as the length comes from the following start.
    const std::size_t length = (*this)[at].size();
    bytes_.erase(starts_[at], length);
    starts_.erase(at);
    starts_.shift(at, -static_cast<std::int64_t>(length));
}

std::size_t PackedTexts::find(std::string_view text) const
{
    for (std::size_t at = 0; at < size(); ++at) {
        if ((*this)[at] == text)
            return at;
    }
    return size();
}

void PackedTexts::shrinkToFit()
{
    bytes_.shrinkToFit();
    starts_.shrinkToFit();
}

void PackedTexts::swap(PackedTexts& other) noexcept
{
    bytes_.swap(other.bytes_);
    std::swap(starts_, other.starts_);
}
