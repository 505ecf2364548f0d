/*
 * Exercises pool bookkeeping on its own: which object goes out next, what happens when none is
 * free, and how bad input is treated. A pool holds one record per object with a Free flag, and
 * requests and returns only flip that flag or add and drop records. The later tests go through the
 * static tables that keep one such pool per item kind for each type argument.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/AbstactPoolManager.h"
#include "game/services/PoolTables.h"
#include "support/EngineTest.h"

namespace {

using fl::LogCapture;
using fl::LogLevel;
using fl::SceneObject;

class PoolCoreTest : public fl::test::EngineTest {
protected:
    // A creation function that counts its calls.
    Pool::CreateFunc Maker(const char* name) {
        // The lambda keeps the fixture and the name pointer, not a copy of the text, so both must
        // outlive the pool that holds it. String literals satisfy this.
        return [this, name] {
            ++made;
            return Make(name);
        };
    }
    int made = 0;
};

// With three objects, a and b take the first two places. Returning a frees place 0, so the next
// request finds it before place 2: the search goes by position, not by how long an object has been
// free.
TEST_F(PoolCoreTest, ObjectsGoOutInOrderAndAReturnedOneIsNextWhenFirstFree) {
    Pool pool(Maker("Shell"), 3);
    ASSERT_EQ(made, 3);
    ASSERT_EQ(pool.ObjectsInPool.Count(), 3u);
    std::vector<SceneObject*> inOrder;
    for (auto& [object, record] : pool.ObjectsInPool) {
        EXPECT_TRUE(record.Free);
        EXPECT_EQ(record.ItemObject.Get(), object.Get());
        inOrder.push_back(object.Get());
    }

    SceneObject* a = pool.GetFromPool();
    SceneObject* b = pool.GetFromPool();
    EXPECT_EQ(a, inOrder[0]);
    EXPECT_EQ(b, inOrder[1]);
    pool.BackToPool(a);
    EXPECT_EQ(pool.GetFromPool(), a);  // first free in the pool's order
    EXPECT_EQ(pool.GetFromPool(), inOrder[2]);
    EXPECT_TRUE(a->ActiveSelf());      // the pool never touches activation
}

TEST_F(PoolCoreTest, ExhaustedPoolGrowsWithItsOwnFunctionBeforeTheFallback) {
    Pool pool(Maker("Own"), 1);
    int fallbackCalls = 0;
    Pool::CreateFunc fallback = [&] {
        ++fallbackCalls;
        return Make("Fallback");
    };
    // This takes the one prepared object, so the pool has to create something only on the next
    // call.
    pool.GetFromPool(fallback);
    SceneObject* grown = pool.GetFromPool(fallback);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->Name(), "Own");
    EXPECT_EQ(fallbackCalls, 0);
    EXPECT_EQ(pool.ObjectsInPool.Count(), 2u);
    EXPECT_FALSE(pool.ObjectsInPool.Find(grown)->Free);
}

// A pool built from a list has no creation function of its own. Once x is out, a request without a
// fallback gets null, logs one error and leaves the count at 1. An object made by the fallback
// joins the pool already marked as taken.
TEST_F(PoolCoreTest, ListPoolUsesTheFallbackOrHandsOutNoneWithAnError) {
    SceneObject* x = Make("X");
    Pool pool(std::vector<SceneObject*>{x, nullptr, x});
    EXPECT_EQ(pool.ObjectsInPool.Count(), 1u);  // none and repeats skipped
    EXPECT_EQ(pool.GetFromPool(), x);

    LogCapture log;
    EXPECT_EQ(pool.GetFromPool(), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(pool.ObjectsInPool.Count(), 1u);

    SceneObject* extra = pool.GetFromPool(Maker("Extra"));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->Name(), "Extra");
    EXPECT_FALSE(pool.ObjectsInPool.Find(extra)->Free);
}

TEST_F(PoolCoreTest, UnknownOrNoneGivenBackChangesNoRecord) {
    Pool pool(Maker("Shell"), 1);
    SceneObject* out = pool.GetFromPool();
    pool.BackToPool(Make("Stranger"));
    pool.BackToPool(nullptr);
    EXPECT_EQ(pool.ObjectsInPool.Count(), 1u);
    EXPECT_FALSE(pool.ObjectsInPool.Find(out)->Free);
}

// Five objects are asked for, but the first null ends the loop after one call, and no null record
// is stored. A later request returns null and likewise adds nothing.
TEST_F(PoolCoreTest, FailedCreationAddsNothingAndStopsTheAdvanceBatch) {
    int calls = 0;
    Pool pool(
        [&]() -> SceneObject* {
            ++calls;
            return nullptr;
        },
        5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pool.ObjectsInPool.Count(), 0u);
    EXPECT_EQ(pool.GetFromPool(), nullptr);
    EXPECT_EQ(pool.ObjectsInPool.Count(), 0u);
}

// The object is given back before it is destroyed, so its record is free and first in order. The
// request must drop that record, leaving 3 - 1 = 2, log one warning and go on to a live object.
TEST_F(PoolCoreTest, ObjectDestroyedBehindThePoolIsNeverHandedOut) {
    Pool pool(Maker("Shell"), 3);
    SceneObject* first = pool.GetFromPool();
    pool.BackToPool(first);
    fl::DestroyImmediate(first);

    LogCapture log;
    SceneObject* next = pool.GetFromPool();
    ASSERT_TRUE(fl::IsLive(next));
    EXPECT_EQ(pool.ObjectsInPool.Count(), 2u);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(PoolCoreTest, CopyKeepsTheObjectsButNotTheFunction) {
    Pool pool(Maker("Shell"), 1);
    Pool copy = pool;
    EXPECT_EQ(copy.ObjectsInPool.Count(), 1u);
    EXPECT_FALSE(copy.func);
    Pool moved = std::move(pool);
    EXPECT_TRUE(moved.func);
}

// Empty tag types that serve only to select separate instantiations of the manager, each with its
// own static table.
struct Bullet {};
struct Spark {};

class AbstactPoolManagerTest : public PoolCoreTest {
protected:
    // The tables are static and outlive a test, so they are emptied here to keep one test's pools
    // from answering another's requests.
    void SetUp() override {
        PoolCoreTest::SetUp();
        AbstactPoolManager<Bullet>::AllPools.Clear();
        AbstactPoolManager<Spark>::AllPools.Clear();
    }
};

TEST_F(AbstactPoolManagerTest, NewKindCallsTheFunctionOnceAndBackToPoolFreesIt) {
    SceneObject* got = AbstactPoolManager<Bullet>::GetFromPool(ePoolItem::Item, Bullet{}, Maker("Bullet"));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(made, 1);
    const Pool* pool = AbstactPoolManager<Bullet>::AllPools.Find(ePoolItem::Item);
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(pool->ObjectsInPool.Find(got)->Free);
    EXPECT_TRUE(got->ActiveSelf());

    got->SetActive(false);
    AbstactPoolManager<Bullet>::BackToPool(ePoolItem::Item, got);
    EXPECT_TRUE(pool->ObjectsInPool.Find(got)->Free);
    EXPECT_FALSE(got->ActiveSelf());  // left as the caller set it
    EXPECT_EQ(AbstactPoolManager<Bullet>::GetFromPool(ePoolItem::Item, Bullet{}, Maker("Bullet")), got);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(got->ActiveSelf());  // not activated either
}

TEST_F(AbstactPoolManagerTest, EachTypeHasItsOwnTable) {
    SceneObject* a = Make("A");
    AbstactPoolManager<Bullet>::PoolInstaller(ePoolItem::Item, {a});
    EXPECT_TRUE(AbstactPoolManager<Bullet>::AllPools.ContainsKey(ePoolItem::Item));
    EXPECT_FALSE(AbstactPoolManager<Spark>::AllPools.ContainsKey(ePoolItem::Item));
    EXPECT_EQ(AbstactPoolManager<Bullet>::GetFromPool(ePoolItem::Item, Bullet{}, Maker("Unused")), a);
    EXPECT_EQ(made, 0);
}

// Installing {a, b} over {a} merges: a keeps its record and stays taken, b is added as free, and
// the count becomes 2. Replacing the pool would mark a as free and let it be handed out twice.
TEST_F(AbstactPoolManagerTest, SecondInstallForAKindKeepsTheObjectsHandedOut) {
    SceneObject* a = Make("A");
    SceneObject* b = Make("B");
    AbstactPoolManager<Bullet>::PoolInstaller(ePoolItem::Item, {a});
    EXPECT_EQ(AbstactPoolManager<Bullet>::GetFromPool(ePoolItem::Item, Bullet{}, {}), a);
    LogCapture log;
    AbstactPoolManager<Bullet>::PoolInstaller(ePoolItem::Item, {a, b});
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    const Pool* pool = AbstactPoolManager<Bullet>::AllPools.Find(ePoolItem::Item);
    EXPECT_EQ(pool->ObjectsInPool.Count(), 2u);
    EXPECT_FALSE(pool->ObjectsInPool.Find(a)->Free);  // still out
    EXPECT_EQ(AbstactPoolManager<Bullet>::GetFromPool(ePoolItem::Item, Bullet{}, {}), b);
}

// The first request takes a without calling its function, so made reaches 1 only with the second.
TEST_F(AbstactPoolManagerTest, ListPoolRunningOutGrowsWithTheGivenFunction) {
    SceneObject* a = Make("A");
    AbstactPoolManager<Spark>::PoolInstaller(ePoolItem::Item, {a});
    AbstactPoolManager<Spark>::GetFromPool(ePoolItem::Item, Spark{}, Maker("Spark"));
    SceneObject* more = AbstactPoolManager<Spark>::GetFromPool(ePoolItem::Item, Spark{}, Maker("Spark"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->Name(), "Spark");
    EXPECT_EQ(made, 1);
}

}  // namespace
