#pragma once

#include <memory>
#include <new>
#include <utility>

// Containers with this allocator leave an element given no value as the
// memory holds it. A buffer that is always read into before it is looked at
// then costs no zeroing: for a 64 KiB buffer, more than reading a small
// file, and a page fault for every page of it.
template <typename T> struct UnzeroedAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <typename U> struct rebind {
        using other = UnzeroedAllocator<U>;
    };
    template <typename U> void construct(U* at) { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
