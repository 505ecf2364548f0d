// The block pool hands freed blocks out again by size class, within its bounds.
#include "engine/core/BlockPool.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace fl {
namespace {

TEST(BlockPool, EverySizeGetsTheSmallestClassThatHoldsIt) {
    struct Case {
        size_t bytes, blockSize;
    };
    // Sizes between classes round up: 257 passes the 256 class and lands in 320, and 1025 lands in
    // 1280. Zero bytes get the same block as one byte. Past 1 MiB there is no class, so the size
    // just rounds up to a multiple of 16.
    const Case cases[] = {{0, 16},      {1, 16},      {16, 16},       {17, 32},        {256, 256},
                          {257, 320},   {1024, 1024}, {1025, 1280},   {2048, 2048},    {2049, 2560},
                          {700000, 786432}, {size_t{1} << 20, size_t{1} << 20}, {(size_t{1} << 20) + 1, (size_t{1} << 20) + 16}};
    for (const Case& c : cases) EXPECT_EQ(BlockPool::BlockSize(c.bytes), c.blockSize) << c.bytes << " bytes";
    EXPECT_EQ(BlockPool::ClassOf((size_t{1} << 20) + 1), -1);
    EXPECT_EQ(BlockPool::ClassOf(size_t{1} << 20), BlockPool::kClasses - 1);
    // Tight: each size fits its class and not the one below.
    for (size_t n = 1; n <= BlockPool::kLargestClass; n += 1 + n / 37) {
        const int c = BlockPool::ClassOf(n);
        ASSERT_GE(BlockPool::ClassSize(c), n) << n;
        if (c > 0) {
            ASSERT_LT(BlockPool::ClassSize(c - 1), n) << n;
        }
        ASSERT_EQ(BlockPool::ClassSize(c) % 16, 0u) << "blocks keep 16-byte alignment";
    }
}

TEST(BlockPool, AFreedBlockIsHandedOutAgainWithoutTheHeap) {
    BlockPool pool({.keptBytes = 1 << 16, .heapUnderSanitizer = false});
    void* a = pool.Take(100);
    ASSERT_NE(a, nullptr);
    pool.Give(a, 100);
    // Kept bytes count the whole block and not the request: 100 rounds up to the 112 class. A
    // request for 97 rounds to 112 too, so it gets the same block back.
    EXPECT_EQ(pool.KeptBytes(), 112u);
    EXPECT_EQ(pool.Take(97), a) << "same class";
    EXPECT_EQ(pool.HeapAllocations(), 1u);
    void* b = pool.Take(60);  // another class: the heap's
    EXPECT_NE(b, a);
    EXPECT_EQ(pool.HeapAllocations(), 2u);
    // The block was last taken as 97 bytes and is given back as 100. That works because both sizes
    // map to one class, and the class is what decides where a block goes.
    pool.Give(a, 100);
    pool.Give(b, 60);
}

TEST(BlockPool, KeepsNoMoreThanItsBoundsAndGivesTheRestBack) {
    struct Case {
        const char* what;
        BlockPool::Settings settings;
        size_t kept;
    };
    // With a 1000-byte bound three blocks make 768, and a fourth would make 1024, so it is not
    // kept. In the second row bytes are plentiful and the limit of two blocks per class decides.
    const Case cases[] = {
        {"bytes", {.keptBytes = 1000, .heapUnderSanitizer = false}, 3 * 256},
        {"per class", {.keptBytes = 1 << 20, .keptPerClass = 2, .heapUnderSanitizer = false}, 2 * 256},
    };
    for (const Case& c : cases) {
        BlockPool pool(c.settings);
        std::vector<void*> blocks;
        for (int i = 0; i < 10; ++i) blocks.push_back(pool.Take(256));
        for (void* p : blocks) pool.Give(p, 256);
        EXPECT_EQ(pool.KeptBytes(), c.kept) << c.what;
        // The second round uses up the kept blocks before going to the heap. In the bytes case 3
        // come from the pool and 7 from the heap, which gives 17 allocations in total.
        for (int i = 0; i < 10; ++i) blocks[i] = pool.Take(256);
        EXPECT_EQ(pool.HeapAllocations(), 10 + 10 - c.kept / 256) << c.what;
        for (void* p : blocks) pool.Give(p, 256);
    }
    // The byte bound is well above the 3 MiB block, so it is the size beyond the largest class
    // that keeps the block out.
    BlockPool pool({.keptBytes = size_t{8} << 20, .heapUnderSanitizer = false});
    void* huge = pool.Take(size_t{3} << 20);
    ASSERT_NE(huge, nullptr);
    pool.Give(huge, size_t{3} << 20);
    EXPECT_EQ(pool.KeptBytes(), 0u) << "blocks beyond the largest class are not kept";
}

TEST(BlockPool, LaysInSmallBlocksAtFirstUseSoLaterFirstSizesFindThem) {
    BlockPool pool({.keptBytes = 1 << 16, .prefillUpTo = 64, .prefillPerClass = 2, .heapUnderSanitizer = false});
    std::vector<std::pair<void*, size_t>> blocks;
    // The first four sizes fall in the classes 16, 32, 48 and 64, and the next four fall in them
    // again. The count is already 8 after the first Take and stays there until both blocks of each
    // class are out.
    for (size_t n : {8, 20, 40, 64, 16, 24, 33, 50}) {
        blocks.push_back({pool.Take(n), n});
        EXPECT_EQ(pool.HeapAllocations(), 8u) << "two of each class of 16, 32, 48 and 64 bytes, laid in at first use";
    }
    // 20 and 24 have used up the two 32-byte blocks, so this one has to come from the heap.
    blocks.push_back({pool.Take(30), 30});
    EXPECT_EQ(pool.HeapAllocations(), 9u) << "a third 32-byte block";
    for (auto [p, n] : blocks) pool.Give(p, n);
}

TEST(BlockPool, AFirstThreadPoolLeavesOtherThreadsToTheHeap) {
    BlockPool pool({.keptBytes = 1 << 16, .heapUnderSanitizer = false, .firstThreadOnly = true});
    // The main thread uses the pool first and leaves one 64-byte block in it, which the other
    // thread must not get.
    pool.Give(pool.Take(64), 64);
    EXPECT_EQ(pool.KeptBytes(), 64u);
    std::thread other([&] {
        void* p = pool.Take(64);
        EXPECT_EQ(pool.HeapAllocations(), 2u) << "another thread does not take the first thread's block";
        pool.Give(p, 64);
    });
    other.join();
    EXPECT_EQ(pool.KeptBytes(), 64u) << "nor is its block kept";
    // The kept block is still there for the first thread, so the count does not rise. The heap
    // block taken by the other thread was counted as the second.
    pool.Give(pool.Take(64), 64);
    EXPECT_EQ(pool.HeapAllocations(), 2u);
}

}  // namespace
}  // namespace fl
