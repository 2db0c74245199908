/*
 * Wraps a heap-allocated XXH3 streaming state: construction allocates and resets it, add() feeds
 * it, and value() reads the digest without ending the stream.
 */
#include "platform/io/ByteHash.h"

#include <xxhash.h>
#ifdef XXHASH_DISPATCH
// Takes the update in its AVX2 or AVX-512 form when the processor has it.
#include <xxh_x86dispatch.h>
#endif

#include <new>

ByteHash::ByteHash() : state_(XXH3_createState())
{
    if (!state_)
        throw std::bad_alloc();
    XXH3_64bits_reset(state_.get());
}

// Delegating first gives this object its own state to copy into. The other must still hold one: a
// moved-from object's pointer is null.
ByteHash::ByteHash(const ByteHash& other) : ByteHash()
{
    XXH3_copyState(state_.get(), other.state_.get());
}

ByteHash& ByteHash::operator=(const ByteHash& other)
{
    if (this != &other)
        XXH3_copyState(state_.get(), other.state_.get());
    return *this;
}

std::uint64_t ByteHash::of(std::string_view bytes)
{
    return XXH3_64bits(bytes.data(), bytes.size());
}

void ByteHash::add(std::string_view bytes)
{
    XXH3_64bits_update(state_.get(), bytes.data(), bytes.size());
}

std::uint64_t ByteHash::value() const
{
    return XXH3_64bits_digest(state_.get());
}

void ByteHash::FreeState::operator()(XXH3_state_s* state) const
{
    XXH3_freeState(state);
}
