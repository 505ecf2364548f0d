// The sync looks only at touched transforms: a collider must still follow a change that reaches it through
// an ancestor, a new parent or its object's layer, both in queries and in the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/physics/PhysicsSystem.h"

namespace fl::test {
namespace {

// Destroys the next collider it touches, there and then.
class Smasher : public Behaviour {
    FL_OBJECT(Smasher, Behaviour)
public:
    bool armed = false;
    void OnTriggerStay(Collider& other) override {
        if (!armed) return;
        armed = false;
        DestroyImmediate(other.GetSceneObject());
    }
};
FL_REGISTER(Smasher)

class ChangeDetectionTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        root = Make("Root");
        mid = Make("Mid");
        mid->GetTransform()->SetParent(root->GetTransform());
        leaf = Box("Leaf", {0, 0, 5});
        leaf->GetTransform()->SetParent(mid->GetTransform());
        other = Make("Other");
        other->GetTransform()->SetPosition({-10, 0, 0});
        Box("Elsewhere", {50, 0, 50});
        Step(3);  // past the first full look: from here on only touched transforms are looked at
    }
    // What a ray straight down through (x, z) hits on `mask`, or "" for nothing.
    static std::string Below(float x, float z, LayerMask mask = LayerMask::Everything()) {
        RaycastHit hit;
        if (!Physics::Raycast({{x, 20, z}, {0, -1, 0}}, hit, Mathf::Infinity, mask)) return "";
        return hit.collider->GetSceneObject()->Name();
    }

public:
    SceneObject* root = nullptr;
    SceneObject* mid = nullptr;
    SceneObject* leaf = nullptr;
    SceneObject* other = nullptr;
};

TEST_F(ChangeDetectionTest, AColliderFollowsChangesThatReachItIndirectly) {
    struct Case {
        const char* name;
        void (*change)(ChangeDetectionTest& t);
        float x, z;  // where the leaf is afterwards
        LayerMask mask;
    };
    const Case cases[] = {
        {"root moved", [](ChangeDetectionTest& t) { t.root->GetTransform()->SetPosition({10, 0, 0}); }, 10, 5,
         LayerMask::Everything()},
        {"middle turned",
         [](ChangeDetectionTest& t) { t.mid->GetTransform()->SetLocalRotation(Quaternion::Euler({0, 90, 0})); }, 5, 0,
         LayerMask::Everything()},
        {"root scaled", [](ChangeDetectionTest& t) { t.root->GetTransform()->SetLocalScale({2, 2, 2}); }, 0, 10,
         LayerMask::Everything()},
        {"moved parent, local kept",
         [](ChangeDetectionTest& t) { t.leaf->GetTransform()->SetParent(t.other->GetTransform(), false); }, -10, 5,
         LayerMask::Everything()},
    };
    for (const bool querySyncs : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (querySyncs ? ", seen by a query" : ", seen by the step"));
            TearDown();
            SetUp();
            Physics::SetAutoSyncTransforms(querySyncs);
            k.change(*this);
            if (!querySyncs) Step();
            EXPECT_EQ(Below(k.x, k.z, k.mask), "Leaf");
            if (k.x != 0 || k.z != 5) {
                EXPECT_EQ(Below(0, 5), "");
            }
            Physics::SetAutoSyncTransforms(true);
        }
    }
}

TEST_F(ChangeDetectionTest, ALayerChangeReachesThePairFilter) {
    // Queries read the object's layer; pairs are filtered by what the sync copied into the world.
    Physics::IgnoreLayerCollision(0, 9);
    SceneObject* probe = Box("Probe", {0, 0, 5});
    probe->GetComponent<BoxCollider>()->SetIsTrigger(true);
    probe->SetLayer(9);
    Body(probe, false, true);
    ContactLog* log = Listen(probe);
    leaf->SetLayer(8);
    Step(2);
    ASSERT_EQ(log->Count("trigger begin"), 1);
    leaf->SetLayer(0);  // now ignored by the probe's layer
    Step(2);
    EXPECT_EQ(log->Count("trigger end"), 1);
    Physics::IgnoreLayerCollision(0, 9, false);
}

TEST_F(ChangeDetectionTest, AListenerAddedDuringAContactHearsTheRest) {
    // Each side's listeners are kept between contacts; one added to either side must join them.
    SceneObject* probe = Box("Probe", {0, 0, 5});
    probe->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Body(probe, false, true);
    Listen(probe)->recordStay = true;
    Step(2);
    ContactLog* late[] = {Listen(probe), Listen(leaf)};
    for (ContactLog* l : late) l->recordStay = true;
    Step();
    probe->GetTransform()->SetPosition({0, 0, 30});
    Step();
    for (ContactLog* l : late) {
        SCOPED_TRACE(l->GetSceneObject()->Name());
        EXPECT_EQ(l->Count("trigger stay"), 1);
        EXPECT_EQ(l->Count("trigger end"), 1);
    }
}

TEST_F(ChangeDetectionTest, AnObjectDestroyedInTheContactPassHearsNoMore) {
    // The wing's contacts reach the plane's listeners too; once the wing is gone, its side is not told.
    SceneObject* gate = Box("Gate", {20, 0, 0});
    gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* smasher = gate->AddComponent<Smasher>();
    SceneObject* plane = Make("Plane");
    plane->GetTransform()->SetPosition({20, 0, -3});
    Body(plane, false, true);
    ContactLog* log = Listen(plane);
    log->recordStay = true;
    SceneObject* wing = Box("Wing", {20, 0, 0});
    wing->GetTransform()->SetParent(plane->GetTransform());
    Step(3);
    ASSERT_GE(log->Count("trigger stay"), 1);
    const size_t heard = log->entries.size();
    smasher->armed = true;
    Step(2);
    EXPECT_EQ(log->entries.size(), heard);
}

TEST(ColliderIndexTest, FindsWhatIsLeftAfterRemovalsInAnyOrder) {
    // Scattered addresses make runs of mixed home slots, so removals must shift the runs correctly.
    constexpr int kCount = 300, kSpace = 4096;
    alignas(16) static char space[kSpace * 16];
    std::vector<int> slots(kSpace);
    std::iota(slots.begin(), slots.end(), 0);
    std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
    const auto key = [&slots](int i) { return reinterpret_cast<const Transform*>(space + slots[i] * 16); };
    std::vector<ColliderImpl> values(kCount);
    struct Order {
        const char* name;
        int (*nth)(int i);  // the i-th key removed
    };
    const Order orders[] = {{"first to last", [](int i) { return i; }},
                            {"last to first", [](int i) { return kCount - 1 - i; }},
                            {"strided", [](int i) { return (i * 7) % kCount; }}};
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        ColliderIndex index;
        for (int i = 0; i < kCount; ++i) index.Head(key(i)) = &values[i];
        for (int r = 0; r < kCount; ++r) {
            const int gone = o.nth(r);
            index.Head(key(gone)) = nullptr;
            index.EraseIfEmpty(key(gone));
            if (r % 37 != 0) continue;
            for (int i = 0; i < kCount; ++i) {
                bool removed = false;
                for (int q = 0; q <= r; ++q) removed |= o.nth(q) == i;
                ASSERT_EQ(index.Find(key(i)), removed ? nullptr : &values[i]) << "key " << i << " after " << r + 1;
            }
        }
    }
}

}  // namespace
}  // namespace fl::test
