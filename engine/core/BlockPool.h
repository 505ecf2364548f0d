#pragma once
// Freed memory blocks kept by size class and handed out again, so memory that is made and dropped
// every few frames (a routine's frame, a shared operation's control block, SQLite's cursors) stops
// touching the heap once the first of each size has been made. What a pool keeps is bounded, in
// bytes and per class; blocks beyond a bound, and blocks larger than the largest class, go back to
// the heap. A pool may also lay in a few blocks of every small class when it is first used (at
// start-up), so the first event of a session that needs one finds it. Blocks come from the global
// operator new, so allocation counters see each one the pool takes from the heap. A pool gives
// back what it keeps when destroyed; pools of static storage live in a LastingBlockPool, which is
// constant-initialised and never destroyed, so blocks freed during static destruction still find
// it. Any thread may take and give (one lock per pool).
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace fl {

class BlockPool {
public:
    struct Settings {
        std::size_t keptBytes;             // bound on the bytes of all kept blocks together
        int keptPerClass = INT_MAX;        // bound on the blocks kept in one class
        std::size_t prefillUpTo = 0;       // on first use, lay in blocks of the classes up to this size
        int prefillPerClass = 0;           // how many of each
        bool heapUnderSanitizer = true;    // under the address sanitiser every block is the heap's,
                                           // so a use after free is caught
    };

    // Classes: 16-byte steps up to 256 bytes, 64-byte steps up to 1 KiB, then four steps per
    // doubling up to 1 MiB.
    static constexpr std::size_t kLargestClass = std::size_t{1} << 20;
    static constexpr int kClasses = 16 + 12 + 40;
    // The class of a block of `bytes`, or -1 when it is larger than the largest class.
    static int ClassOf(std::size_t bytes);
    // The usable size of a block of class `c`.
    static std::size_t ClassSize(int c);
    // What a Take of `bytes` hands out: its class size, or `bytes` rounded to 16 beyond the classes.
    static std::size_t BlockSize(std::size_t bytes);

    constexpr explicit BlockPool(const Settings& s) : m_Settings(s) {}
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least `bytes` (BlockSize(bytes) usable), or null when the heap has none.
    void* Take(std::size_t bytes) noexcept;
    // Returns a block taken with the same `bytes`.
    void Give(void* block, std::size_t bytes) noexcept;

    // Blocks taken from the heap so far (reused ones not counted).
    uint64_t HeapAllocations() const { return m_HeapAllocations.load(std::memory_order_relaxed); }
    std::size_t KeptBytes() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    bool Recycles() const;
    void* FromHeap(std::size_t bytes) noexcept;
    void PrefillLocked() noexcept;

    Settings m_Settings;
    mutable std::mutex m_Lock;
    FreeBlock* m_Free[kClasses] = {};
    int m_FreeCount[kClasses] = {};
    std::size_t m_KeptBytes = 0;
    bool m_Prefilled = false;
    std::atomic<uint64_t> m_HeapAllocations{0};
};

// A pool of static storage that is never destroyed (what it keeps at exit stays reachable from it).
class LastingBlockPool {
public:
    constexpr explicit LastingBlockPool(const BlockPool::Settings& s) : m_Pool(s) {}
    ~LastingBlockPool() {}
    BlockPool& operator*() { return m_Pool; }
    BlockPool* operator->() { return &m_Pool; }

private:
    union {
        BlockPool m_Pool;
    };
};

}  // namespace fl
