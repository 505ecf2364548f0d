/*
 * Rounds each request up to a size class and serves it from that class's linked list of free
 * blocks, falling back to the heap when the list is empty or the pool may not recycle. The list
 * links are stored inside the free blocks themselves. No block records its size, so Give must get
 * the same byte count as Take to find the right list.
 */
#include "engine/core/BlockPool.h"

#include <new>

#include "engine/core/RecyclingAllocator.h"

namespace fl {
namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
}  // namespace

bool BlockPool::Recycles() const { return !(kSanitized && m_Settings.heapUnderSanitizer); }

// The first thread to call this claims the pool by storing its marker's address. If two threads
// race, the failed exchange loads the winner's address into owner, so the final compare is right
// for the loser too.
bool BlockPool::OnOwnerThread() noexcept {
    static thread_local char marker;
    const void* owner = m_Owner.load(std::memory_order_relaxed);
    if (!owner && m_Owner.compare_exchange_strong(owner, &marker)) return true;
    return owner == &marker;
}

namespace {
// Locks the pool's mutex only for pools shared between threads.
struct MaybeLock {
    std::mutex& m;
    bool on;
    MaybeLock(std::mutex& mutex, bool lock) : m(mutex), on(lock) {
        if (on) m.lock();
    }
    ~MaybeLock() {
        if (on) m.unlock();
    }
};
}  // namespace

void* BlockPool::FromHeap(std::size_t bytes) noexcept {
    void* p = ::operator new(bytes, std::nothrow);
    if (p) m_HeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void BlockPool::PrefillLocked() noexcept {
    // Set before the loop, so a prefill cut short by a bound or an empty heap is not tried again.
    m_Prefilled = true;
    for (int c = 0; c < kClasses && ClassSize(c) <= m_Settings.prefillUpTo; ++c)
        for (int i = 0; i < m_Settings.prefillPerClass; ++i) {
            const std::size_t size = ClassSize(c);
            if (m_FreeCount[c] >= m_Settings.keptPerClass || m_KeptBytes + size > m_Settings.keptBytes) return;
            auto* b = static_cast<FreeBlock*>(FromHeap(size));
            if (!b) return;
            b->next = m_Free[c];
            m_Free[c] = b;
            ++m_FreeCount[c];
            m_KeptBytes += size;
        }
}

BlockPool::~BlockPool() {
    for (FreeBlock*& head : m_Free)
        while (FreeBlock* b = head) {
            head = b->next;
            ::operator delete(b);
        }
}

void* BlockPool::Take(std::size_t bytes) noexcept {
    if (!Recycles()) return FromHeap(bytes ? bytes : 1);
    const int c = ClassOf(bytes);
    // An oversized request is settled before OnOwnerThread is asked, so it does not claim the
    // pool. The heap block still gets the full class size, 112 bytes for a request of 100, so Give
    // can later keep it.
    if (c < 0 || (!Locks() && !OnOwnerThread())) return FromHeap(BlockSize(bytes));
    {
        MaybeLock lock(m_Lock, Locks());
        if (!m_Prefilled) PrefillLocked();
        if (FreeBlock* b = m_Free[c]) {
            m_Free[c] = b->next;
            --m_FreeCount[c];
            m_KeptBytes -= ClassSize(c);
            return b;
        }
    }
    // Runs after the lock is released, so other threads do not wait on the heap.
    return FromHeap(ClassSize(c));
}

void BlockPool::Give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    // Class -1 sends the block straight to the heap, as does a full class or byte bound below.
    const int c = Recycles() && (Locks() || OnOwnerThread()) ? ClassOf(bytes) : -1;
    if (c >= 0) {
        const std::size_t size = ClassSize(c);
        MaybeLock lock(m_Lock, Locks());
        if (m_FreeCount[c] < m_Settings.keptPerClass && m_KeptBytes + size <= m_Settings.keptBytes) {
            auto* b = static_cast<FreeBlock*>(block);
            b->next = m_Free[c];
            m_Free[c] = b;
            ++m_FreeCount[c];
            m_KeptBytes += size;
            return;
        }
    }
    ::operator delete(block);  // unsized: a class block is larger than `bytes`
}

namespace detail {
namespace {
// Prefill covers the 20 classes from 16 to 512 bytes, four blocks each: 80 blocks, 15360 bytes,
// well under the 4 MiB bound.
constinit LastingBlockPool g_Recycled({.keptBytes = std::size_t{4} << 20, .prefillUpTo = 512, .prefillPerClass = 4});
}  // namespace
BlockPool& RecycledBlocks() { return *g_Recycled; }
}  // namespace detail

std::size_t BlockPool::KeptBytes() const {
    std::lock_guard lock(m_Lock);
    return m_KeptBytes;
}

}  // namespace fl
