#pragma once
// An allocator that keeps freed blocks on a free list per block size and hands them out again, so
// memory that is made and dropped every few frames (a deque's nodes, a shared operation's control
// block) stops touching the heap once the first of each size has been made. Blocks are never given
// back; what is cached is bounded by the most ever alive at once. The lists are shared by every
// instance and type and guarded by a lock, so blocks may be freed on another thread than made.
#include <cstddef>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define FL_RECYCLE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FL_RECYCLE_BLOCKS 0
#endif
#endif
#ifndef FL_RECYCLE_BLOCKS
#define FL_RECYCLE_BLOCKS 1
#endif

namespace fl {

namespace detail {

class BlockCache {
public:
    static void* Take(std::size_t bytes) {
        // Under the address sanitiser every block comes from the heap, so a use after free is caught.
        if (!FL_RECYCLE_BLOCKS) return ::operator new(bytes);
        const std::size_t size = Rounded(bytes);
        {
            std::lock_guard lock(Mutex());
            for (Bucket& b : Buckets()) {
                if (b.size != size || !b.head) continue;
                FreeBlock* block = b.head;
                b.head = block->next;
                return block;
            }
        }
        return ::operator new(size);
    }
    static void Give(void* p, std::size_t bytes) noexcept {
        if (!p) return;
        if (!FL_RECYCLE_BLOCKS) {
            ::operator delete(p);
            return;
        }
        const std::size_t size = Rounded(bytes);
        std::lock_guard lock(Mutex());
        Bucket* spare = nullptr;
        for (Bucket& b : Buckets()) {
            if (b.size == size) {
                Push(b, p);
                return;
            }
            if (!spare && !b.head) spare = &b;
        }
        if (!spare) {
            // Every bucket holds another size: the block goes back to the heap.
            ::operator delete(p);
            return;
        }
        spare->size = size;
        Push(*spare, p);
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Bucket {
        std::size_t size = 0;
        FreeBlock* head = nullptr;
    };
    static constexpr std::size_t kBuckets = 32;

    static std::size_t Rounded(std::size_t bytes) {
        const std::size_t a = alignof(std::max_align_t);
        if (bytes < sizeof(FreeBlock)) bytes = sizeof(FreeBlock);
        return (bytes + a - 1) / a * a;
    }
    static void Push(Bucket& b, void* p) {
        auto* block = static_cast<FreeBlock*>(p);
        block->next = b.head;
        b.head = block;
    }
    static Bucket (&Buckets())[kBuckets] {
        static Bucket buckets[kBuckets];
        return buckets;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
};

}  // namespace detail

template <class T>
class RecyclingAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types are not recycled");

    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(detail::BlockCache::Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { detail::BlockCache::Give(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace fl
