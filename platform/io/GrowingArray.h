#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

// An array of plain values in one block from malloc. A caller that knows how
// much may come reserves it first, so a list of a million cards is never
// copied into a larger block on the way, nor needs twice its size: pages of
// a reserve never written to are never touched.
template <typename T> class GrowingArray final
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowingArray() = default;
    ~GrowingArray() { std::free(data_); }
    GrowingArray(GrowingArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    GrowingArray& operator=(GrowingArray&& other) noexcept
    {
        GrowingArray(std::move(other)).swap(*this);
        return *this;
    }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t at) { return data_[at]; }
    const T& operator[](std::size_t at) const { return data_[at]; }
    T back() const { return data_[size_ - 1]; }

    void push_back(T value)
    {
        makeRoom(1);
        data_[size_++] = value;
    }
    void append(const T* values, std::size_t count)
    {
        makeRoom(count);
        if (count > 0)
            std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    // The same for a few values, where Most values may be read from values
    // on (readable of them): those are moved at once, the ones past count
    // left beyond the end, as a fixed-size copy takes a few moves and no
    // call.
    template <std::size_t Most>
    void appendFew(const T* values, std::size_t count, std::size_t readable)
    {
        if (count <= Most && readable >= Most && capacity_ - size_ >= Most) {
            std::memcpy(data_ + size_, values, Most * sizeof(T));
            size_ += count;
        } else {
            append(values, count);
        }
    }
    void insert(std::size_t at, const T* values, std::size_t count)
    {
        if (count == 0)
            return;
        makeRoom(count);
        std::memmove(data_ + at + count, data_ + at, (size_ - at) * sizeof(T));
        std::memcpy(data_ + at, values, count * sizeof(T));
        size_ += count;
    }
    void erase(std::size_t at, std::size_t count)
    {
        std::memmove(data_ + at, data_ + at + count, (size_ - at - count) * sizeof(T));
        size_ -= count;
    }
    // Room for count more values without moving.
    void reserveMore(std::size_t count)
    {
        if (size_ + count > capacity_)
            reallocate(size_ + count);
    }
    // Gives back what growing or a reserve left unused, once no more is
    // coming; the block shrinks where it is.
    void shrinkToFit()
    {
        if (size_ < capacity_)
            reallocate(size_);
    }
    void swap(GrowingArray& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void makeRoom(std::size_t more)
    {
        if (size_ + more > capacity_)
            reallocate(std::max({size_ + more, 2 * capacity_, std::size_t(16)}));
    }
    void reallocate(std::size_t capacity)
    {
        if (capacity == 0) {
            std::free(data_);
            data_ = nullptr;
        } else if (void* grown = std::realloc(data_, capacity * sizeof(T))) {
            data_ = static_cast<T*>(grown);
            preferLargePages(capacity * sizeof(T));
        } else {
            throw std::bad_alloc();
        }
        capacity_ = capacity;
    }

    // Each page a block first touches costs a fault, and faults can be most
    // of the cost of listing a million cards: 2 MiB pages take 512 times
    // fewer. Only a hint; a system without them ignores it.
    void preferLargePages(std::size_t bytes)
    {
        constexpr std::size_t Page = 4096;
        constexpr std::size_t LargePages = 2 * 2 * 1024 * 1024;
        if (bytes < LargePages)
            return;
        const auto start = (reinterpret_cast<std::uintptr_t>(data_) + Page - 1) & ~(Page - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(data_) + bytes;
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
