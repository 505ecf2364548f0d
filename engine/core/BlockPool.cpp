#include "engine/core/BlockPool.h"

#include "engine/core/RecyclingAllocator.h"

#include <bit>
#include <new>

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

constexpr std::size_t kTinyStep = 16, kTinyTop = 256;   // classes 0-15
constexpr std::size_t kSmallStep = 64, kSmallTop = 1024;  // classes 16-27
constexpr int kSmallEnd = 28;
}  // namespace

int BlockPool::ClassOf(std::size_t n) {
    if (n == 0) n = 1;
    if (n <= kTinyTop) return static_cast<int>((n + kTinyStep - 1) / kTinyStep) - 1;
    if (n <= kSmallTop) return 16 + static_cast<int>((n - kTinyTop + kSmallStep - 1) / kSmallStep) - 1;
    if (n > kLargestClass) return -1;
    const int bits = std::bit_width(n - 1);  // 2^(bits-1) < n <= 2^bits
    const std::size_t base = std::size_t{1} << (bits - 1);
    const std::size_t step = base / 4;
    const std::size_t quarter = (n - base + step - 1) / step;  // 1..4
    return kSmallEnd + (bits - 11) * 4 + static_cast<int>(quarter) - 1;
}

std::size_t BlockPool::ClassSize(int c) {
    if (c < 16) return static_cast<std::size_t>(c + 1) * kTinyStep;
    if (c < kSmallEnd) return kTinyTop + static_cast<std::size_t>(c - 15) * kSmallStep;
    const int j = c - kSmallEnd;
    const std::size_t base = std::size_t{1} << (10 + j / 4);
    return base + static_cast<std::size_t>(j % 4 + 1) * (base / 4);
}

std::size_t BlockPool::BlockSize(std::size_t bytes) {
    const int c = ClassOf(bytes);
    return c >= 0 ? ClassSize(c) : (bytes + 15) / 16 * 16;
}

bool BlockPool::Recycles() const { return !(kSanitized && m_Settings.heapUnderSanitizer); }

void* BlockPool::FromHeap(std::size_t bytes) noexcept {
    void* p = ::operator new(bytes, std::nothrow);
    if (p) m_HeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void BlockPool::PrefillLocked() noexcept {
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
    if (c < 0) return FromHeap(BlockSize(bytes));
    {
        std::lock_guard lock(m_Lock);
        if (!m_Prefilled) PrefillLocked();
        if (FreeBlock* b = m_Free[c]) {
            m_Free[c] = b->next;
            --m_FreeCount[c];
            m_KeptBytes -= ClassSize(c);
            return b;
        }
    }
    return FromHeap(ClassSize(c));
}

void BlockPool::Give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const int c = Recycles() ? ClassOf(bytes) : -1;
    if (c >= 0) {
        const std::size_t size = ClassSize(c);
        std::lock_guard lock(m_Lock);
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
constinit LastingBlockPool g_Recycled({.keptBytes = std::size_t{4} << 20, .prefillUpTo = 512, .prefillPerClass = 4});
}  // namespace
BlockPool& RecycledBlocks() { return *g_Recycled; }
}  // namespace detail

std::size_t BlockPool::KeptBytes() const {
    std::lock_guard lock(m_Lock);
    return m_KeptBytes;
}

}  // namespace fl
