// The sync looks only at touched transforms: a collider must still follow a change that reaches it through
// an ancestor, a new parent or its object's layer, both in queries and in the step.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"

namespace fl::test {
namespace {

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
        {"layer changed", [](ChangeDetectionTest& t) { t.leaf->SetLayer(9); }, 0, 5, LayerMask::FromLayer(9)},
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

}  // namespace
}  // namespace fl::test
