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
// it. Any thread may take and give (one lock per pool, or none when only its first thread recycles).
#include <atomic>
#include <bit>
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
        bool firstThreadOnly = false;      // only the first thread to use the pool keeps and reuses
                                           // blocks, without a lock; others use the heap
    };

    // Classes: 16-byte steps up to 256 bytes, 64-byte steps up to 1 KiB, then four steps per
    // doubling up to 1 MiB.
    static constexpr std::size_t kLargestClass = std::size_t{1} << 20;
    static constexpr int kClasses = 16 + 12 + 40;
    // The class of a block of `bytes`, or -1 when it is larger than the largest class.
    static constexpr int ClassOf(std::size_t n) {
        if (n == 0) n = 1;
        if (n <= 256) return static_cast<int>((n + 15) / 16) - 1;
        if (n <= 1024) return 16 + static_cast<int>((n - 256 + 63) / 64) - 1;
        if (n > kLargestClass) return -1;
        const int bits = std::bit_width(n - 1);  // 2^(bits-1) < n <= 2^bits
        const std::size_t base = std::size_t{1} << (bits - 1);
        const std::size_t step = base / 4;
        const std::size_t quarter = (n - base + step - 1) / step;  // 1..4
        return 28 + (bits - 11) * 4 + static_cast<int>(quarter) - 1;
    }
    // The usable size of a block of class `c`.
    static constexpr std::size_t ClassSize(int c) {
        if (c < 16) return static_cast<std::size_t>(c + 1) * 16;
        if (c < 28) return 256 + static_cast<std::size_t>(c - 15) * 64;
        const int j = c - 28;
        const std::size_t base = std::size_t{1} << (10 + j / 4);
        return base + static_cast<std::size_t>(j % 4 + 1) * (base / 4);
    }
    // What a Take of `bytes` hands out: its class size, or `bytes` rounded to 16 beyond the classes.
    static constexpr std::size_t BlockSize(std::size_t bytes) {
        const int c = ClassOf(bytes);
        return c >= 0 ? ClassSize(c) : (bytes + 15) / 16 * 16;
    }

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
    bool Locks() const { return !m_Settings.firstThreadOnly; }
    bool OnOwnerThread() noexcept;
    void* FromHeap(std::size_t bytes) noexcept;
    void PrefillLocked() noexcept;

    Settings m_Settings;
    mutable std::mutex m_Lock;
    FreeBlock* m_Free[kClasses] = {};
    int m_FreeCount[kClasses] = {};
    std::size_t m_KeptBytes = 0;
    bool m_Prefilled = false;
    std::atomic<const void*> m_Owner{nullptr};  // a thread-local's address stands for the thread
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
