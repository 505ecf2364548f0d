#include "engine/storage/SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace fl {
namespace {

// Each block starts with a header (16 bytes keeps the caller's part 16-byte aligned) that holds
// its usable size and its size class.
struct Header {
    uint64_t size;
    int64_t sizeClass;  // -1: too large to keep
};
static_assert(sizeof(Header) == 16);

// Classes: 64-byte steps up to 1 KiB, then four steps per doubling up to 1 MiB.
constexpr size_t kSmallStep = 64;
constexpr int kSmallClasses = 16;
constexpr int kLargeDoublings = 10;
constexpr int kClasses = kSmallClasses + 4 * kLargeDoublings;
constexpr size_t kLargestKept = size_t{1} << 20;
// Enough for a few connections' cursors and buffers, little enough that a burst is given back.
constexpr int kKeptPerClass = 64;
// And a bound on all kept blocks together, so the large classes cannot pin tens of megabytes.
constexpr size_t kKeptBytes = size_t{4} << 20;

int ClassOf(size_t n) {
    if (n == 0) n = 1;
    if (n <= kSmallStep * kSmallClasses) return static_cast<int>((n + kSmallStep - 1) / kSmallStep) - 1;
    if (n > kLargestKept) return -1;
    const int bits = std::bit_width(n - 1);  // 2^(bits-1) < n <= 2^bits
    const size_t base = size_t{1} << (bits - 1);
    const size_t step = base / 4;
    const size_t quarter = (n - base + step - 1) / step;  // 1..4
    return kSmallClasses + (bits - 11) * 4 + static_cast<int>(quarter) - 1;
}

size_t ClassSize(int c) {
    if (c < kSmallClasses) return static_cast<size_t>(c + 1) * kSmallStep;
    const int j = c - kSmallClasses;
    const size_t base = size_t{1} << (10 + j / 4);
    return base + static_cast<size_t>(j % 4 + 1) * (base / 4);
}

struct FreeBlock {
    FreeBlock* next;
};

// SQLite may be used from any thread; its calls here are short.
std::mutex g_Lock;
FreeBlock* g_Free[kClasses] = {};
int g_FreeCount[kClasses] = {};
size_t g_KeptBytes = 0;
std::atomic<uint64_t> g_SystemAllocations{0};
bool g_Installed = false;

Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - sizeof(Header)); }

void* Allocate(int n) {
    if (n <= 0) return nullptr;
    const int c = ClassOf(static_cast<size_t>(n));
    if (c >= 0) {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (FreeBlock* b = g_Free[c]) {
            g_Free[c] = b->next;
            --g_FreeCount[c];
            g_KeptBytes -= ClassSize(c);
            return b;
        }
    }
    const size_t size = c >= 0 ? ClassSize(c) : (static_cast<size_t>(n) + 15) / 16 * 16;
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) return nullptr;
    g_SystemAllocations.fetch_add(1, std::memory_order_relaxed);
    h->size = size;
    h->sizeClass = c;
    return h + 1;
}

void Free(void* p) {
    if (!p) return;
    Header* h = HeaderOf(p);
    const int c = static_cast<int>(h->sizeClass);
    if (c >= 0) {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (g_FreeCount[c] < kKeptPerClass && g_KeptBytes + h->size <= kKeptBytes) {
            auto* b = static_cast<FreeBlock*>(p);
            b->next = g_Free[c];
            g_Free[c] = b;
            ++g_FreeCount[c];
            g_KeptBytes += h->size;
            return;
        }
    }
    std::free(h);
}

int Size(void* p) { return p ? static_cast<int>(HeaderOf(p)->size) : 0; }

void* Reallocate(void* p, int n) {
    if (!p) return Allocate(n);
    if (n <= 0) {
        Free(p);
        return nullptr;
    }
    const size_t have = HeaderOf(p)->size;
    // A block that holds the new size and is not far too large for it stays.
    if (static_cast<size_t>(n) <= have && ClassOf(static_cast<size_t>(n)) == HeaderOf(p)->sizeClass) return p;
    void* q = Allocate(n);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(have, static_cast<size_t>(n)));
    Free(p);
    return q;
}

int Roundup(int n) {
    const int c = ClassOf(static_cast<size_t>(std::max(n, 1)));
    return c >= 0 ? static_cast<int>(ClassSize(c)) : (n + 15) / 16 * 16;
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

}  // namespace

bool SqliteMemory::Install() {
    if (g_Installed) return true;
    static const sqlite3_mem_methods methods = {&Allocate, &Free, &Reallocate, &Size, &Roundup, &Init, &Shutdown, nullptr};
    g_Installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    return g_Installed;
}

bool SqliteMemory::Installed() { return g_Installed; }

uint64_t SqliteMemory::SystemAllocations() { return g_SystemAllocations.load(std::memory_order_relaxed); }

}  // namespace fl
