// Destroy removes objects at the end of the frame, but in the physics world they are gone at once: the
// steps and queries still to come in that frame must not meet a level copy that has been replaced.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Register.h"
#include "engine/math/Ray.h"

namespace fl::test {
namespace {

// Destroys its target in the physics step, before the world steps.
class DestroyInStep : public Behaviour {
    FL_OBJECT(DestroyInStep, Behaviour)
public:
    Ref<SceneObject> target;
    int ExecutionOrder() const override { return -10; }
    void PhysicsTick() override {
        if (SceneObject* o = target.Get()) Destroy(o);
        target = nullptr;
    }
};
FL_REGISTER(DestroyInStep)

class DestroyLeavesWorldTest : public PhysicsTest {
protected:
    // The copy being replaced: a root holding a plane (solid box, dynamic body without gravity).
    struct OldCopy {
        SceneObject* root;
        SceneObject* plane;
    };
    static OldCopy MakeOldCopy() {
        SceneObject* root = Make("Old level");
        SceneObject* plane = Box("Old plane", {0, 1, 0});
        plane->GetTransform()->SetParent(root->GetTransform());
        Body(plane, false);
        return {root, plane};
    }
    // The new copy's plane, at the same start.
    static ContactLog* MakeNewPlane() {
        SceneObject* plane = Box("New plane", {0, 1, 0});
        Body(plane, false);
        return Listen(plane);
    }
    static bool RayHitsOldPlane() {
        RaycastHit hit;
        return Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit) && hit.collider &&
               hit.collider->GetSceneObject()->Name() == "Old plane";
    }
};

TEST_F(DestroyLeavesWorldTest, WhatDestroyMarksTakesNoPartInTheStepsLeftInTheFrame) {
    struct Case {
        const char* name;
        Object* (*pick)(const OldCopy& old);
    };
    const Case cases[] = {
        {"the copy's root", [](const OldCopy& old) -> Object* { return old.root; }},
        {"the plane object", [](const OldCopy& old) -> Object* { return old.plane; }},
        {"the plane's collider", [](const OldCopy& old) -> Object* { return old.plane->GetComponent<Collider>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        const OldCopy old = MakeOldCopy();
        ASSERT_TRUE(RayHitsOldPlane());
        Destroy(c.pick(old));
        EXPECT_FALSE(RayHitsOldPlane()) << "queries no longer see it";
        ContactLog* fresh = MakeNewPlane();
        Step(1);  // one physics step, then the deferred destruction
        EXPECT_EQ(fresh->Count("collision begin"), 0);
    }
}

TEST_F(DestroyLeavesWorldTest, DestroyedInAPhysicsStepItIsOutOfThatStepsWorld) {
    const OldCopy old = MakeOldCopy();
    ContactLog* fresh = MakeNewPlane();
    Make("Replacer")->AddComponent<DestroyInStep>()->target = old.root;
    Step(1);
    EXPECT_EQ(fresh->Count("collision begin"), 0);
}

TEST_F(DestroyLeavesWorldTest, ReenablingPartsOfADestroyedTreeDoesNotBringThemBack) {
    const OldCopy old = MakeOldCopy();
    Destroy(old.root);
    old.plane->SetActive(false);
    old.plane->SetActive(true);
    EXPECT_FALSE(RayHitsOldPlane());
    ContactLog* fresh = MakeNewPlane();
    Step(1);
    EXPECT_EQ(fresh->Count("collision begin"), 0);
}

TEST_F(DestroyLeavesWorldTest, ContactsOfTheDestroyedTreeEndAtOnce) {
    const OldCopy old = MakeOldCopy();
    ContactLog* fresh = MakeNewPlane();
    Step(1);
    ASSERT_EQ(fresh->Count("collision begin"), 1);
    Destroy(old.root);
    EXPECT_EQ(fresh->Count("collision end"), 1) << "the end is told while the old plane still exists";
    Step(2);
    EXPECT_EQ(fresh->Count("collision end"), 1);
    EXPECT_EQ(fresh->Count("collision begin"), 1);
}

TEST_F(DestroyLeavesWorldTest, ADestroyedBodyLeavesItsCollidersAsStaticOnes) {
    const OldCopy old = MakeOldCopy();
    Rigidbody* body = old.plane->GetComponent<Rigidbody>();
    Destroy(body);
    EXPECT_TRUE(RayHitsOldPlane()) << "the collider stays, as a static one, without its body";
    Step(1);
    EXPECT_TRUE(RayHitsOldPlane());
    EXPECT_EQ(old.plane->GetComponent<Rigidbody>(), nullptr);
}

}  // namespace
}  // namespace fl::test
