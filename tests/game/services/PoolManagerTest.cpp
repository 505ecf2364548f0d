/*
 * Tests two ways of reusing copies of a template object. PoolManager prepares copies per item kind
 * under a holder and a per-kind root, switches them on when spawned and off when returned, and can
 * outlive a scene load. SimplePooling keeps one flat list under its own object, filled when it is
 * enabled. Both grow when nothing is free and drop copies destroyed elsewhere, so the tests
 * compare hierarchy, active state and records after each operation.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "game/services/PoolManager.h"
#include "game/services/SimplePooling.h"
#include "support/EngineTest.h"

namespace {

using fl::LogCapture;
using fl::LogLevel;
using fl::SceneObject;
using fl::Transform;

// Compared with the logged text, so a change of wording in the pool code must be repeated here.
constexpr const char* kPrefabError = "You should reference the Prefab from the Asset Menu and not from the Scene hierarchy!";

class PoolManagerTest : public fl::test::EngineTest {
protected:
    // The template lives in the engine's template scene rather than among the test's own objects.
    // Its position is not the origin, so a copy that lost its placement would be noticed.
    void SetUp() override {
        EngineTest::SetUp();
        m_Prefab = fl::Engine::Get().CreateObject("Coin", fl::Engine::Get().TemplateScene());
        m_Prefab->GetTransform()->SetPosition({1, 2, 3});
    }
    // A manager whose fields are set before it wakes.
    PoolManager* Manager(int quantity = 3, PoolManager::SceneType type = PoolManager::SceneType::OnceLoad) {
        // The object is switched off before the component is added, because activation is what
        // wakes it. Added to an active object, the manager would wake with no pool items and the
        // default load type.
        SceneObject* o = Make("Pools");
        o->SetActive(false);
        auto* m = o->AddComponent<PoolManager>();
        m->PoolItems.Set(ePoolItem::Item, PoolDefinition{m_Prefab, quantity});
        m->TypeLoad = type;
        o->SetActive(true);
        return m;
    }
    // Needs an existing holder, so call it only after Prebake or a first spawn. Child 0 is enough
    // because these tests define a single item kind.
    static Transform* RootOf(PoolManager* m) { return m->Holder()->GetChild(0); }

    SceneObject* m_Prefab = nullptr;
};

TEST_F(PoolManagerTest, PrebakeBuildsHolderRootAndInactiveCopies) {
    PoolManager* m = Manager(3);
    m->Prebake();
    Transform* holder = m->Holder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetSceneObject()->Name(), "PoolHolder");
    EXPECT_EQ(holder->Parent(), m->GetTransform());
    ASSERT_EQ(holder->ChildCount(), 1);
    Transform* root = RootOf(m);
    EXPECT_EQ(root->GetSceneObject()->Name(), "Coin Pool");
    ASSERT_EQ(root->ChildCount(), 3);
    for (Transform* copy : root->Children()) {
        EXPECT_FALSE(copy->GetSceneObject()->ActiveSelf());
        EXPECT_EQ(copy->Position(), (fl::Vector3{1, 2, 3}));  // world placement kept
    }
    const Pool* pool = m->AllPools.Find(ePoolItem::Item);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->ObjectsInPool.Count(), 3u);
}

// The first three spawns use up the prepared copies and the fourth makes a new one. The set size
// of 4 proves that no object was handed out twice.
TEST_F(PoolManagerTest, FourSpawnsFromThreeGiveFourActiveObjectsTheLastNewUnderTheRoot) {
    PoolManager* m = Manager(3);
    m->Prebake();
    std::set<SceneObject*> seen;
    SceneObject* last = nullptr;
    for (int i = 0; i < 4; ++i) {
        last = m->SpawnObject(ePoolItem::Item);
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(last->ActiveSelf());
        seen.insert(last);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(last->GetTransform()->Parent(), RootOf(m));
    EXPECT_EQ(RootOf(m)->ChildCount(), 4);
}

TEST_F(PoolManagerTest, ReturnedObjectIsInactiveAndNextOutWhenFirstFree) {
    PoolManager* m = Manager(3);
    m->Prebake();
    SceneObject* a = m->SpawnObject(ePoolItem::Item);
    SceneObject* b = m->SpawnObject(ePoolItem::Item);
    m->BackToPool(a, ePoolItem::Item);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_EQ(m->SpawnObject(ePoolItem::Item), a);
    EXPECT_TRUE(a->ActiveSelf());
}

// Deactivation does not depend on the object being known: the kind has a pool, so the stranger is
// switched off, yet it gains no record and can't be spawned later.
TEST_F(PoolManagerTest, StrangerGivenBackIsDeactivatedButNotPooled) {
    PoolManager* m = Manager(1);
    m->Prebake();
    SceneObject* stranger = Make("Stranger");
    m->BackToPool(stranger, ePoolItem::Item);
    EXPECT_FALSE(stranger->ActiveSelf());
    EXPECT_FALSE(m->AllPools.Find(ePoolItem::Item)->ObjectsInPool.ContainsKey(stranger));
}

// Without Prebake there is no pool for the kind, and the call stops before deactivating, unlike
// the case of a stranger given to an existing pool.
TEST_F(PoolManagerTest, BackToPoolWithoutAPoolDoesNothing) {
    PoolManager* m = Manager(1);
    SceneObject* o = Make("Loose");
    m->BackToPool(o, ePoolItem::Item);
    EXPECT_TRUE(o->ActiveSelf());
}

TEST_F(PoolManagerTest, PrebakeTwiceLeavesOneHolder) {
    PoolManager* m = Manager(2);
    m->Prebake();
    // A Ref reads as false once its target is destroyed. As no step runs before the check, this
    // proves that the second Prebake removes the old holder immediately rather than at the end of
    // a frame.
    fl::Ref<Transform> first = m->Holder();
    m->Prebake();
    EXPECT_FALSE(first);  // destroyed at once
    EXPECT_EQ(m->GetTransform()->ChildCount(), 1);
    EXPECT_EQ(RootOf(m)->ChildCount(), 2);
    EXPECT_EQ(m->AllPools.Count(), 1u);
}

// Callers must expect null from the very first spawn of a kind that was not prebaked. That call
// prepares one inactive copy, not the five in the definition, and the second call hands it out.
TEST_F(PoolManagerTest, FirstSpawnWithoutPoolPreparesOneAndTheNextGetsIt) {
    PoolManager* m = Manager(5);
    EXPECT_EQ(m->SpawnObject(ePoolItem::Item), nullptr);
    // The pool root hangs under a holder of the manager, as after Prebake.
    ASSERT_NE(m->Holder(), nullptr);
    EXPECT_EQ(m->Holder()->Parent(), m->GetTransform());
    ASSERT_EQ(RootOf(m)->ChildCount(), 1);
    SceneObject* prepared = RootOf(m)->GetChild(0)->GetSceneObject();
    EXPECT_EQ(m->SpawnObject(ePoolItem::Item), prepared);
    EXPECT_TRUE(prepared->ActiveSelf());
}

// Two calls are made to show that a failed lookup inserts nothing: both tables stay empty, and the
// second call logs its own error, giving 2.
TEST_F(PoolManagerTest, KindWithoutDefinitionReturnsNoneAndLeavesTheTableAlone) {
    SceneObject* o = Make("Pools");
    auto* m = o->AddComponent<PoolManager>();
    LogCapture log;
    EXPECT_EQ(m->SpawnObject(ePoolItem::Item), nullptr);
    EXPECT_EQ(m->SpawnObject(ePoolItem::Item), nullptr);
    EXPECT_EQ(m->PoolItems.Count(), 0u);
    EXPECT_EQ(m->AllPools.Count(), 0u);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}

// The template is destroyed after the manager was set up with it. Prebake wants two copies but
// stops at the first failure, so one error is logged; the spawn tries again and logs the second.
// The kind keeps its pool, with no records in it.
TEST_F(PoolManagerTest, UnusableTemplateLogsTheErrorAndSpawnsNone) {
    PoolManager* m = Manager(2);
    fl::DestroyImmediate(m_Prefab);
    LogCapture log;
    m->Prebake();
    EXPECT_EQ(log.Count(LogLevel::Error, kPrefabError), 1);  // one failure ends the batch
    EXPECT_EQ(m->SpawnObject(ePoolItem::Item), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, kPrefabError), 2);
    EXPECT_EQ(m->AllPools.Find(ePoolItem::Item)->ObjectsInPool.Count(), 0u);
}

// A quantity of -4 or 1000000 is refused outright with one error, not clamped to a usable number.
// Zero is a valid request for no copies and logs nothing. The kind's root is created in all four
// cases, which is why RootOf can be used for each.
TEST_F(PoolManagerTest, AbsurdQuantitiesMakeNoCopiesAndNameTheKind) {
    struct Case {
        int quantity;
        int errors;
        int copies;
    };
    for (const Case c : {Case{-4, 1, 0}, Case{0, 0, 0}, Case{1000000, 1, 0}, Case{2, 0, 2}}) {
        SCOPED_TRACE(c.quantity);
        PoolManager* m = Manager(c.quantity);
        LogCapture log;
        m->Prebake();
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "pool kind 0"), c.errors);
        EXPECT_EQ(RootOf(m)->ChildCount(), c.copies);
        // The manager must go before the next case creates another, since a second manager removes
        // itself while the first exists.
        fl::DestroyImmediate(m->GetSceneObject());
    }
}

// A creation function can't be stored, so the reloaded pool has its records but an empty func. The
// first spawn still finds the prepared copy. The second must grow the pool without that function,
// and the new copy lands directly under the holder instead of under the kind's root.
TEST_F(PoolManagerTest, PoolRestoredFromStoredFieldsGrowsUnderTheHolder) {
    PoolManager* m = Manager(1);
    m->Prebake();
    SceneObject* prepared = RootOf(m)->GetChild(0)->GetSceneObject();
    // Store the manager's fields and load them back, as a scene saved after Prebake does.
    const nlohmann::json stored = fl::WriteFieldsJson(*m);
    // Emptied first, so that whatever the table holds afterwards came from the stored fields.
    m->AllPools.Clear();
    std::vector<std::string> errors;
    ASSERT_TRUE(fl::ReadFieldsJson(*m, stored, "test", errors)) << errors.front();
    Pool& pool = *m->AllPools.Find(ePoolItem::Item);
    EXPECT_FALSE(pool.func);
    ASSERT_EQ(pool.ObjectsInPool.Count(), 1u);
    EXPECT_TRUE(pool.ObjectsInPool.ContainsKey(prepared));

    EXPECT_EQ(m->SpawnObject(ePoolItem::Item), prepared);
    SceneObject* grown = m->SpawnObject(ePoolItem::Item);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(grown->ActiveSelf());
    EXPECT_EQ(grown->GetTransform()->Parent(), m->Holder());
    EXPECT_EQ(pool.ObjectsInPool.Count(), 2u);
}

// Destroying the root takes its only copy with it, leaving a record for a dead object and a
// creation function whose parent is gone. The test asks only that the new copy is somewhere below
// the manager, not under a particular parent.
TEST_F(PoolManagerTest, CopiesMadeAfterTheirRootWasRemovedStillHangUnderTheManager) {
    PoolManager* m = Manager(1);
    m->Prebake();
    fl::DestroyImmediate(RootOf(m)->GetSceneObject());
    LogCapture log;
    SceneObject* made = m->SpawnObject(ePoolItem::Item);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetTransform()->IsChildOf(m->GetTransform()));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);  // the lost copy's record is dropped
}

TEST_F(PoolManagerTest, DontDestroyManagerKeepsItsPoolsAcrossASceneLoad) {
    SceneObject* parent = Make("Systems");
    // The manager sits on a child here, so the parent is switched off instead; activating it wakes
    // the manager once its fields are set.
    parent->SetActive(false);
    SceneObject* o = Make("Pools");
    o->GetTransform()->SetParent(parent->GetTransform());
    auto* m = o->AddComponent<PoolManager>();
    m->PoolItems.Set(ePoolItem::Item, PoolDefinition{m_Prefab, 2});
    m->TypeLoad = PoolManager::SceneType::DontDestroy;
    parent->SetActive(true);
    EXPECT_TRUE(o->SurvivesSceneLoads());

    m->Prebake();
    SceneObject* out = m->SpawnObject(ePoolItem::Item);
    fl::Scene* next = fl::Engine::Get().CreateScene("Next", 1);
    // The new scene is made active before the old one is unloaded. One copy is out and one is
    // waiting at that moment, and both must survive, which the child count of 2 confirms.
    fl::Engine::Get().SetActiveScene(next);
    fl::Engine::Get().UnloadScene(fl::Engine::Get().Scenes().front());
    Step();
    ASSERT_TRUE(fl::IsLive(m));
    EXPECT_TRUE(fl::IsLive(out));
    EXPECT_EQ(RootOf(m)->ChildCount(), 2);
    EXPECT_EQ(PoolManager::Instance(), m);
}

TEST_F(PoolManagerTest, OnceLoadManagerStaysInItsScene) {
    PoolManager* m = Manager(1);
    EXPECT_FALSE(m->GetSceneObject()->SurvivesSceneLoads());
}

// The newcomer loses even though it asks to survive scene loads. It still exists right after
// activation and is gone once a step has run, so the Ref reads false while Instance() keeps
// pointing to the first.
TEST_F(PoolManagerTest, SecondManagerRemovesItselfBeforeItsSceneStep) {
    PoolManager* first = Manager(1);
    fl::Ref<SceneObject> second = Manager(1, PoolManager::SceneType::DontDestroy)->GetSceneObject();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(PoolManager::Instance(), first);
}

class SimplePoolingTest : public PoolManagerTest {
protected:
    // Pass false to get the object still switched off, so that a test can change fields before the
    // copies are made.
    SimplePooling* Pooling(bool enable = true) {
        SceneObject* o = Make("Shots");
        o->SetActive(false);
        auto* p = o->AddComponent<SimplePooling>();
        p->prefab = m_Prefab;
        if (enable) o->SetActive(true);
        return p;
    }
};

TEST_F(SimplePoolingTest, EnablingPreparesAHundredInactiveCopiesUnderTheObject) {
    SimplePooling* p = Pooling();
    ASSERT_EQ(p->Pool.size(), 100u);
    for (auto& copy : p->Pool) {
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->GetTransform()->Parent(), p->GetTransform());
    }
}

// Both ways of re-enabling are tried, the component's own switch and the object's active state. A
// refill on either would leave 200 or more copies.
TEST_F(SimplePoolingTest, EnablingAgainDoesNotPileUpAnotherBatch) {
    SimplePooling* p = Pooling();
    p->SetEnabled(false);
    p->SetEnabled(true);
    p->GetSceneObject()->SetActive(false);
    p->GetSceneObject()->SetActive(true);
    EXPECT_EQ(p->Pool.size(), 100u);
}

// Spawn takes the first inactive copy and activates it, so spawn i returns Pool[i] until all 100
// are out. Copy 101 is then appended at index 100, and the size of 102 after the next call shows
// growth by one rather than by another hundred.
TEST_F(SimplePoolingTest, AllActiveMakesCopy101ThenCopy102) {
    SimplePooling* p = Pooling();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p->Spawn(), p->Pool[static_cast<size_t>(i)].Get());
    SceneObject* c101 = p->Spawn();
    ASSERT_EQ(p->Pool.size(), 101u);
    EXPECT_EQ(c101, p->Pool[100].Get());
    EXPECT_TRUE(c101->ActiveSelf());
    SceneObject* c102 = p->Spawn();
    EXPECT_NE(c102, c101);
    EXPECT_EQ(p->Pool.size(), 102u);
}

TEST_F(SimplePoolingTest, ReturnedCopyIsReusedFirstInCreationOrder) {
    SimplePooling* p = Pooling();
    SceneObject* a = p->Spawn();
    SceneObject* b = p->Spawn();
    p->BackToPool(a);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(p->Spawn(), a);
    EXPECT_TRUE(b->ActiveSelf());
}

// This pool leaves an object it doesn't know active and only warns, whereas PoolManager
// deactivates it.
TEST_F(SimplePoolingTest, StrangerIsWarnedAboutAndLeftActive) {
    SimplePooling* p = Pooling();
    SceneObject* stranger = Make("Stray");
    LogCapture log;
    p->BackToPool(stranger);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Element - Stray not contains in pool!"), 1);
    EXPECT_TRUE(stranger->ActiveSelf());
}

// The missing template ends the batch of a hundred at the first failure, so enabling logs one
// error instead of a hundred. The error count is read before Spawn is called.
TEST_F(SimplePoolingTest, MissingTemplateLogsOnceAndSpawnsNone) {
    LogCapture log;
    SimplePooling* p = Pooling(false);
    p->prefab = nullptr;
    p->GetSceneObject()->SetActive(true);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(p->Pool.empty());
    EXPECT_EQ(p->Spawn(), nullptr);
}

// The dead entry is erased during the search, so 100 copies become 99 and the one that was at
// index 1 moves to index 0 and is handed out. Indexes into Pool may therefore shift after a Spawn.
TEST_F(SimplePoolingTest, CopyDestroyedElsewhereIsDroppedNotHandedOut) {
    SimplePooling* p = Pooling();
    fl::DestroyImmediate(p->Pool[0].Get());
    SceneObject* got = p->Spawn();
    ASSERT_TRUE(fl::IsLive(got));
    EXPECT_EQ(p->Pool.size(), 99u);
    EXPECT_EQ(got, p->Pool[0].Get());
}

}  // namespace
