/*
 * Computes a running 64-bit hash of bytes that arrive in pieces. add() feeds whole blocks to
 * mix(), which spreads each over four lanes, and holds a shorter rest in pending_ until later
 * bytes fill it, so the cuts between pieces leave no trace. result() folds length, lanes and rest
 * together without changing them, so more can be added afterwards.
 */
#include "store/rewrite/FileChanges.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::uint64_t Prime = 0x9e3779b97f4a7c15u;

std::uint64_t Rotate(std::uint64_t word, int by)
{
    return (word << by) | (word >> (64 - by));
}

std::uint64_t MixWord(std::uint64_t lane, std::uint64_t word)
{
    // Prime is odd, so for a given lane different words always give different results; the
    // rotation brings high bits down, where the next multiplication can spread them.
    return Rotate((lane ^ word) * Prime, 31);
}

std::uint64_t Word(const unsigned char* at)
{
    // Copied because the bytes may not be aligned for a 64-bit read.
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

} // namespace

// It only has to notice another program's change, not withstand one made to
// fool it: every byte moves a lane through a multiplication. The lanes stay
// in registers across a run of blocks.
void FingerprintBuilder::mix(const unsigned char* blocks, std::size_t count)
{
    std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (; count > 0; --count, blocks += Block) {
        a = MixWord(a, Word(blocks));
        b = MixWord(b, Word(blocks + 8));
        c = MixWord(c, Word(blocks + 16));
        d = MixWord(d, Word(blocks + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
}

void FingerprintBuilder::add(std::string_view bytes)
{
    if (bytes.empty())
        return;
    length_ += bytes.size();
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    if (pendingSize_ > 0) {
        const std::size_t taken = std::min(left, Block - pendingSize_);
        std::memcpy(pending_ + pendingSize_, at, taken);
        pendingSize_ += taken;
        at += taken;
        left -= taken;
        // Returning here keeps pendingSize_, which the end of the function would set to 0.
        if (pendingSize_ < Block)
            return;
        mix(pending_, 1);
        pendingSize_ = 0;
    }
    mix(at, left / Block);
    at += left / Block * Block;
    left %= Block;
    if (left > 0)
        std::memcpy(pending_, at, left);
    pendingSize_ = left;
}

FileFingerprint FingerprintBuilder::result() const
{
    std::uint64_t hash = length_;
    for (const std::uint64_t lane : lanes_)
        hash = MixWord(hash, lane);
    for (std::size_t at = 0; at < pendingSize_; ++at)
        hash = MixWord(hash, pending_[at]);
    return {length_, hash};
}
