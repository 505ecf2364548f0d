#pragma once
// Counts the heap allocations of a test or benchmark binary by replacing the global operators new, and,
// where FL_COUNT_MALLOC is defined before the include (the benchmarks), the C allocation functions
// too (malloc, calloc, realloc and the aligned forms), so what libraries allocate counts as well.
// Tests count operators new only: a GL driver's own mallocs are not the engine's. Include this header
// in exactly one source file of the binary; other files of the same binary define
// FL_ALLOCATION_COUNTER_SHARED before including it, to use the counter without the replacements.
// Counting is off except between Start() and Stop(), so other tests are unaffected. Under the
// address sanitiser, which brings its own allocator, nothing is replaced and Enabled() is false:
// tests skip the count there.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace fl::test {

class AllocationCounter {
public:
    static bool Enabled() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }
    static void Start() {
        Count() = 0;
        Counting() = true;
    }
    // Stops counting and returns the allocations since Start().
    static long Stop() {
        Counting() = false;
        return Count().load();
    }
    // Pauses and resumes without resetting the count (for set-up between measured frames).
    static void Pause() { Counting() = false; }
    static void Resume() { Counting() = true; }

    static std::atomic<bool>& Counting() {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<long>& Count() {
        static std::atomic<long> n{0};
        return n;
    }
    static void Note() {
        if (Counting().load(std::memory_order_relaxed)) Count().fetch_add(1, std::memory_order_relaxed);
    }
    // For the operators new (counted in malloc itself where that is replaced).
    static void* Allocate(std::size_t size, std::size_t align) {
#if !defined(FL_COUNT_MALLOC)
        Note();
#endif
        if (size == 0) size = 1;
        void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                    : std::malloc(size);
        if (!p) throw std::bad_alloc();
        return p;
    }
};

}  // namespace fl::test

#if !defined(__SANITIZE_ADDRESS__) && defined(FL_COUNT_MALLOC) && !defined(FL_ALLOCATION_COUNTER_SHARED)
// The C library's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* p);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t align, std::size_t size);

void* malloc(std::size_t size) noexcept {
    fl::test::AllocationCounter::Note();
    return __libc_malloc(size);
}
void free(void* p) noexcept { __libc_free(p); }
void* calloc(std::size_t n, std::size_t size) noexcept {
    fl::test::AllocationCounter::Note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    fl::test::AllocationCounter::Note();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
    fl::test::AllocationCounter::Note();
    return __libc_memalign(align, size);
}
void* memalign(std::size_t align, std::size_t size) noexcept {
    fl::test::AllocationCounter::Note();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
    fl::test::AllocationCounter::Note();
    void* p = __libc_memalign(align, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

#if !defined(__SANITIZE_ADDRESS__) && !defined(FL_ALLOCATION_COUNTER_SHARED)
// These replace the global operators, so new and free do match here; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return fl::test::AllocationCounter::Allocate(size, 0); }
void* operator new[](std::size_t size) { return fl::test::AllocationCounter::Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
    return fl::test::AllocationCounter::Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return fl::test::AllocationCounter::Allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return fl::test::AllocationCounter::Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return fl::test::AllocationCounter::Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
