#include "engine/storage/SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/core/BlockPool.h"

namespace fl {
namespace {

// SQLite frees and sizes blocks without telling their size, so each block starts with a header
// (16 bytes keeps the caller's part 16-byte aligned) that holds what was asked of the pool.
struct Header {
    uint64_t taken;  // bytes asked of the pool, header included
    uint64_t usable;
};
static_assert(sizeof(Header) == 16);

// Enough for a few connections' cursors and buffers, little enough that a burst is given back; the
// bound in bytes keeps the large classes from pinning tens of megabytes. Kept under the sanitiser
// too: SQLite's own use of its blocks is not what it would check here.
constinit LastingBlockPool g_Pool({.keptBytes = std::size_t{4} << 20, .keptPerClass = 64, .heapUnderSanitizer = false});
bool g_Installed = false;

Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - sizeof(Header)); }

void* Allocate(int n) {
    if (n <= 0) return nullptr;
    const std::size_t taken = sizeof(Header) + static_cast<std::size_t>(n);
    auto* h = static_cast<Header*>(g_Pool->Take(taken));
    if (!h) return nullptr;
    h->taken = taken;
    h->usable = BlockPool::BlockSize(taken) - sizeof(Header);
    return h + 1;
}

void Free(void* p) {
    if (!p) return;
    Header* h = HeaderOf(p);
    g_Pool->Give(h, h->taken);
}

int Size(void* p) { return p ? static_cast<int>(HeaderOf(p)->usable) : 0; }

void* Reallocate(void* p, int n) {
    if (!p) return Allocate(n);
    if (n <= 0) {
        Free(p);
        return nullptr;
    }
    const Header* h = HeaderOf(p);
    const std::size_t taken = sizeof(Header) + static_cast<std::size_t>(n);
    // A block that holds the new size and is not far too large for it stays.
    if (static_cast<std::size_t>(n) <= h->usable && BlockPool::ClassOf(taken) == BlockPool::ClassOf(h->taken))
        return p;
    void* q = Allocate(n);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(static_cast<std::size_t>(h->usable), static_cast<std::size_t>(n)));
    Free(p);
    return q;
}

int Roundup(int n) {
    const std::size_t taken = sizeof(Header) + static_cast<std::size_t>(std::max(n, 1));
    return static_cast<int>(BlockPool::BlockSize(taken) - sizeof(Header));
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

uint64_t SqliteMemory::SystemAllocations() { return g_Pool->HeapAllocations(); }

}  // namespace fl
