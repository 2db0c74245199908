#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Pieces of card or reminder files put one after another into new file bytes.
// Each piece starts a line of its own: where the bytes so far end mid-line, a
// CR LF goes between; where they end with a lone CR and the piece starts with
// an LF, which would join that CR and leave the piece's first line without
// it, an LF goes between.
class JoinedBytes final
{
public:
    void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
    void add(std::string_view piece);
    // Bytes that follow as they are, without a line of their own: what a
    // Ctrl-Z hides.
    void addRaw(std::string_view bytes) { bytes_.append(bytes); }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};
