#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

struct XXH3_state_s;

// XXH3's 64-bit hash of bytes handed in pieces: where the pieces are cut
// makes no difference. It tells bytes that changed by accident or by another
// program, not bytes made to fool it.
class ByteHash final
{
public:
    ByteHash();
    ByteHash(const ByteHash& other);
    ByteHash& operator=(const ByteHash& other);
    ByteHash(ByteHash&&) noexcept = default;
    ByteHash& operator=(ByteHash&&) noexcept = default;

    // The hash of bytes handed in one piece, without a state of its own.
    static std::uint64_t of(std::string_view bytes);

    void add(std::string_view bytes);
    // The hash of every byte added so far; more may follow.
    std::uint64_t value() const;

private:
    struct FreeState {
        void operator()(XXH3_state_s* state) const;
    };
    // The state's layout belongs to the library's version, so it lives on
    // the library's side.
    std::unique_ptr<XXH3_state_s, FreeState> state_;
};
