// SQLite's memory is kept for reuse: steady reads and writes of the store take no new memory from
// the system, and the routines keep what SQLite stores in a block when it grows or shrinks.
#include "engine/storage/SqliteMemory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/storage/Prefs.h"
#include "support/TempDir.h"

namespace fl {
namespace {

TEST(SqliteMemory, SteadyReadsAndWritesOfTheStoreTakeNoNewMemory) {
    ASSERT_TRUE(SqliteMemory::Installed()) << "the store gives SQLite its routines before SQLite starts";
    test::TempDir dir;
    PreferenceStore store(dir.File("prefs.db"));
    ASSERT_TRUE(store.IsPersistent());
    auto round = [&](int i) {
        store.SetFloat("PlayerMoney", static_cast<float>(i));
        store.SetInt("CurrentLevel", i);
        store.SetString("name", "a text longer than a small buffer holds");
        (void)store.GetInt("level_progress", 0);
        (void)store.HasKey("CurrentLevel");
        store.DeleteKey("gone");
    };
    for (int i = 0; i < 5; ++i) round(i);  // the first runs take what the statements need
    const uint64_t before = SqliteMemory::SystemAllocations();
    for (int i = 5; i < 205; ++i) round(i);
    EXPECT_EQ(SqliteMemory::SystemAllocations() - before, 0u) << "blocks taken from the system in 200 rounds";
    EXPECT_EQ(store.GetInt("CurrentLevel", 0), 204);
    EXPECT_EQ(store.GetFloat("PlayerMoney", 0), 204.0f);
}

TEST(SqliteMemory, BlocksKeepTheirBytesWhenTheyGrowOrShrink) {
    const int sizes[] = {1, 63, 64, 65, 1000, 1025, 4100, 70000, 3 << 20};
    for (int from : sizes)
        for (int to : sizes) {
            auto* p = static_cast<unsigned char*>(sqlite3_malloc(from));
            ASSERT_NE(p, nullptr);
            ASSERT_GE(sqlite3_msize(p), static_cast<sqlite3_uint64>(from));
            for (int i = 0; i < from; ++i) p[i] = static_cast<unsigned char>(i * 7);
            p = static_cast<unsigned char*>(sqlite3_realloc(p, to));
            ASSERT_NE(p, nullptr);
            EXPECT_GE(sqlite3_msize(p), static_cast<sqlite3_uint64>(to));
            bool same = true;
            for (int i = 0; i < std::min(from, to); ++i) same = same && p[i] == static_cast<unsigned char>(i * 7);
            EXPECT_TRUE(same) << from << " -> " << to;
            sqlite3_free(p);
        }
}

TEST(SqliteMemory, FreedLargeBlocksAreGivenBackBeyondABoundOfAFewMegabytes) {
    // 64 blocks of almost 1 MiB freed at once: keeping all of them would pin 60 MB.
    constexpr int kBlocks = 64;
    constexpr int kSize = 900 * 1024;
    void* blocks[kBlocks];
    auto takeAll = [&] {
        for (void*& p : blocks) {
            p = sqlite3_malloc(kSize);
            ASSERT_NE(p, nullptr);
        }
    };
    takeAll();
    for (void* p : blocks) sqlite3_free(p);
    const uint64_t before = SqliteMemory::SystemAllocations();
    takeAll();
    EXPECT_GE(SqliteMemory::SystemAllocations() - before, static_cast<uint64_t>(kBlocks - 8))
        << "only a few freed large blocks are kept for reuse";
    for (void* p : blocks) sqlite3_free(p);
}

}  // namespace
}  // namespace fl
