#pragma once
// An allocator whose blocks come from a shared pool that keeps freed blocks by size and hands them
// out again, so memory that is made and dropped every few frames (a deque's nodes, a shared
// operation's control block) stops touching the heap once the first of each size has been made.
// The pool keeps up to 4 MiB and lays in a few blocks of each small size when first used.
#include <cstddef>
#include <new>

#include "engine/core/BlockPool.h"

namespace fl {

namespace detail {
BlockPool& RecycledBlocks();
}  // namespace detail

template <class T>
class RecyclingAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not recycled");

    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (void* p = detail::RecycledBlocks().Take(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t n) noexcept { detail::RecycledBlocks().Give(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace fl
