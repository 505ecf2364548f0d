/*
 * Runs small scenes in steps of 0.02 s and compares the outcome with motion worked out by hand. A
 * test builds objects, applies forces, settings or transform changes, calls Step and reads back
 * the transform, the velocity or a ContactLog. Table tests reset the engine at the start of each
 * case, so pointers from one case must not be carried into the next. Gravity and ignored layer
 * pairs belong to the world, not to a body, and Reset puts them back to their defaults.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/ConstantForce.h"

namespace fl::test {
namespace {

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, FallsLandsOnTheGroundAndRests) {
    Ground();
    SceneObject* box = Box("Crate", {0, 3, 0});
    Rigidbody* rb = Body(box);
    ContactLog* log = Listen(box);
    // 150 steps are 3 s. The underside falls from 2.5 to 0 in about 0.7 s, which leaves over 2 s
    // to come to rest.
    Step(150);
    EXPECT_NEAR(box->GetTransform()->Position().y, 0.5f, 0.02f);
    EXPECT_LT(rb->Velocity().Magnitude(), 0.05f);
    // Exactly one begin and no end: the crate must not lose touch with the ground while it
    // settles.
    ASSERT_EQ(log->Count("collision begin"), 1);
    const ContactEntry* hit = log->First("collision begin");
    EXPECT_EQ(hit->other, "Ground");
    EXPECT_GE(hit->contacts, 1);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f) << "normals point from the other collider towards the receiver";
    // A free fall of 2.5 units ends at about 7 units per second, so 5 leaves room for the step
    // size.
    EXPECT_GT(hit->relativeVelocity.y, 5.0f) << "seen from the crate, the ground comes up at it";
    EXPECT_EQ(log->Count("collision end"), 0);
}

TEST_F(RigidbodyTest, AStaticColliderMovedAfterJoiningIsMetAtItsNewPlaceUntilItLeaves) {
    // Moved statics are kept among the broadphase's moving objects: each way of leaving the world must
    // let go of them, and what they meet must be found where they are now.
    struct Case {
        const char* name;
        void (*leave)(SceneObject* shelf);
        int ends;  // the crate's contact with it
    };
    // The first three ways take the collider out of the world, which has to end the contact once.
    // Adding a kinematic body keeps the collider where it is, so the crate stays in contact and no
    // end may be reported.
    for (const Case& c : {Case{"disable", [](SceneObject* s) { s->GetComponent<Collider>()->SetEnabled(false); }, 1},
                          Case{"destroy now", [](SceneObject* s) { DestroyImmediate(s); }, 1},
                          Case{"destroy at frame end", [](SceneObject* s) { Destroy(s); }, 1},
                          Case{"become a kinematic body", [](SceneObject* s) { Body(s, false, true); }, 0}}) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        SceneObject* shelf = Box("Shelf", {10, 0, 0});
        SceneObject* crate = Box("Crate", {0, 3, 0});
        Body(crate);
        ContactLog* log = Listen(crate);
        // Lets the shelf join the world at x 10 before it is moved. The crate drops only about
        // 0.06 in this time and is still well above the shelf's new place.
        Step(5);
        shelf->GetTransform()->SetPosition({0, 0, 0});  // under the falling crate
        Step(150);
        // The shelf's top is at 0.5 and the crate's half height is 0.5, so its centre rests at
        // 1.0.
        EXPECT_NEAR(crate->GetTransform()->Position().y, 1.0f, 0.02f) << "rests on the shelf's new place";
        ASSERT_EQ(log->Count("collision begin"), 1);
        EXPECT_EQ(log->First("collision begin")->other, "Shelf");
        c.leave(shelf);
        // More than one step, since one of the cases destroys the shelf only at the end of a
        // frame.
        Step(3);
        EXPECT_EQ(log->Count("collision end"), c.ends);
    }
}

TEST_F(RigidbodyTest, ImpulsesMoveAndOffCentreImpulsesSpin) {
    struct Case {
        const char* name;
        Vector3 at;  // offset from the centre
        bool spins;
    };
    for (const Case& c : {Case{"centre", {0, 0, 0}, false}, Case{"side", {0.5f, 0, 0}, true}}) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        SceneObject* box = Box("Crate", {0, 5, 0});
        Rigidbody* rb = Body(box, false);
        rb->SetMass(2);
        // Keeps the spin from being slowed before it is measured.
        rb->SetAngularDrag(0);
        rb->AddForceAtPosition({0, 0, 4}, box->GetTransform()->Position() + c.at, ForceMode::Impulse);
        // Read before any Step: an impulse shows in the velocity at once, 4 / 2 = 2. The point of
        // attack makes no difference to the linear part, so both cases share this check.
        EXPECT_NEAR(rb->Velocity().z, 2.0f, 1e-4f);
        Step(10);
        // Ten steps are 0.2 s, so the box travels 0.4.
        EXPECT_NEAR(box->GetTransform()->Position().z, 2.0f * 0.2f, 1e-3f);
        if (c.spins) {
            // A push along +z at +x turns the body about y: the +x side goes forward.
            EXPECT_GT(std::fabs(rb->AngularVelocity().y), 1.0f);
            // The dot product is the cosine of half the angle turned, so below 0.999 means a turn
            // of more than about 5 degrees.
            EXPECT_LT(Quaternion::Dot(box->GetTransform()->Rotation(), Quaternion::Identity()), 0.999f);
        } else {
            EXPECT_LT(rb->AngularVelocity().Magnitude(), 1e-4f);
        }
    }
}

TEST_F(RigidbodyTest, ForceModesScaleWithMassAsNamed) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one 0.02 s step, mass 2, input 10
    };
    // With mass 2 and input 10 the results are 0.1, 0.2, 5 and 10. Force and Acceleration act over
    // the step, Impulse and VelocityChange in full; Force and Impulse are divided by the mass, the
    // other two are not.
    for (const Case& c : {Case{ForceMode::Force, 10 / 2.0f * 0.02f}, Case{ForceMode::Acceleration, 10 * 0.02f},
                          Case{ForceMode::Impulse, 10 / 2.0f}, Case{ForceMode::VelocityChange, 10}}) {
        Engine::Get().Reset();
        Rigidbody* rb = Body(Box("Crate", {0, 5, 0}), false);
        rb->SetMass(2);
        rb->AddForce({10, 0, 0}, c.mode);
        // Needed for the modes that act over time. The full 10 of VelocityChange must survive it,
        // so the default drag may not take anything away.
        Step(1);
        EXPECT_NEAR(rb->Velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(RigidbodyTest, GravitySwitchesAtRunTimeAndFollowsTheWorld) {
    SceneObject* box = Box("Crate", {0, 10, 0});
    Rigidbody* rb = Body(box, false);
    Step(10);
    EXPECT_NEAR(box->GetTransform()->Position().y, 10.0f, 1e-5f);
    rb->SetUseGravity(true);
    Step(1);
    // One step of gravity from rest gives -9.81 * 0.02 = -0.1962, so the switch counts from the
    // very next step.
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.02f, 1e-4f);
    EXPECT_EQ(Physics::Gravity(), Vector3(0, -9.81f, 0));
    Physics::SetGravity({0, 0, 0});
    // With world gravity at zero the body keeps the speed it had; it is not stopped.
    const float vy = rb->Velocity().y;
    Step(5);
    EXPECT_NEAR(rb->Velocity().y, vy, 1e-5f);
}

TEST_F(RigidbodyTest, DragSlowsByOnePlusDragTimesStep) {
    Rigidbody* rb = Body(Box("Crate", {0, 5, 0}), false);
    rb->SetDrag(5);
    rb->SetVelocity({10, 0, 0});
    Step(1);
    // 10 / 1.1 is about 9.09. Multiplying by 1 - 0.1 instead would give 9.0, which the tolerance
    // tells apart.
    EXPECT_NEAR(rb->Velocity().x, 10.0f / (1.0f + 5 * 0.02f), 1e-3f);
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
    // Without gravity the ball stays at the pusher's height and moves only when pushed.
    Physics::SetGravity({0, 0, 0});
    SceneObject* pusher = Box("Pusher", {-3, 0, 0});
    Rigidbody* k = Body(pusher, true, true);
    SceneObject* ball = Box("Ball", {0, 0, 0});
    Body(ball);
    k->AddForce({1000, 0, 0});  // ignored: kinematic
    for (int i = 0; i < 40; ++i) {
        // 0.1 per step is a speed of 5. The last pass has i = 39, which ends at -3 + 3.9 = 0.9.
        pusher->GetTransform()->SetPosition({-3 + 0.1f * i, 0, 0});
        Step(1);
    }
    EXPECT_NEAR(pusher->GetTransform()->Position().x, 0.9f, 1e-5f);
    // The pusher's front face ends at 1.4, so a ball of half width 0.5 has to be at about 1.9 or
    // beyond.
    EXPECT_GT(ball->GetTransform()->Position().x, 1.5f) << "pushed ahead of the kinematic box";
    k->SetIsKinematic(false);
    // Drops any speed left from being moved, so that the body starts its dynamic life at rest.
    k->SetVelocity({0, 0, 0});
    k->AddForce({0, 0, 1}, ForceMode::VelocityChange);
    Step(1);
    EXPECT_NEAR(k->Velocity().z, 1.0f, 1e-3f);
}

TEST_F(RigidbodyTest, ATransformSetByCodeMovesADynamicBody) {
    SceneObject* box = Box("Plane", {0, 5, 0});
    Rigidbody* rb = Body(box, false);
    rb->SetVelocity({1, 0, 0});
    // The jump must move the body without touching its velocity: the next step adds 1 * 0.02 to
    // the new x, giving 10.02. A body that ignored the change would be at 0.02.
    box->GetTransform()->SetPosition({10, 5, 0});
    Step(1);
    EXPECT_NEAR(box->GetTransform()->Position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ChildCollidersJoinTheirBody) {
    Ground();
    SceneObject* car = Make("Car");
    car->GetTransform()->SetPosition({0, 4, 0});
    Body(car);
    SceneObject* part = Box("Part", {0, 3, 0});  // one unit below the body's origin
    // The body already exists when the child arrives, so the collider has to join it afterwards.
    // Parenting keeps the part's world position, which makes the offset of one unit.
    part->GetTransform()->SetParent(car->GetTransform());
    Step(150);
    // The part rests on the ground, so the body's origin ends one unit above the part's centre.
    EXPECT_NEAR(part->GetTransform()->Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(car->GetTransform()->Position().y, 1.5f, 0.05f);
    EXPECT_EQ(part->GetComponent<BoxCollider>()->AttachedRigidbody(), car->GetComponent<Rigidbody>());
}

TEST_F(RigidbodyTest, CopiesOfATemplateSimulateOnTheirOwn) {
    Ground();
    SceneObject* prefab = Engine::Get().CreateObject("Crate", Engine::Get().TemplateScene());
    prefab->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    prefab->AddComponent<Rigidbody>()->SetMass(3);
    EXPECT_FALSE(Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, 9.0f)) << "templates are not in the world";
    // The copies start at different heights and four units apart, so each falls and lands without
    // meeting the other.
    SceneObject* a = Instantiate(prefab, Vector3{-2, 3, 0}, Quaternion::Identity());
    SceneObject* b = Instantiate(prefab, Vector3{2, 6, 0}, Quaternion::Identity());
    // 4 s; the higher copy needs about 1.1 s to fall its 5.5 units.
    Step(200);
    EXPECT_NEAR(a->GetTransform()->Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(b->GetTransform()->Position().y, 0.5f, 0.02f);
    // The mass set on the template has to come along with the copy.
    EXPECT_FLOAT_EQ(b->GetComponent<Rigidbody>()->Mass(), 3.0f);
}

TEST_F(RigidbodyTest, ConstantForcePushesAlongTheObjectsOwnAxes) {
    SceneObject* rocket = Box("Rocket", {0, 0, 0});
    Rigidbody* rb = Body(rocket, false);
    rocket->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));  // own forward is world +x
    auto* cf = rocket->AddComponent<ConstantForce>();
    cf->SetRelativeForce({0, 0, 2});
    // 50 steps are 1 s. The default mass is 1, so a force of 2 gives an acceleration of 2.
    Step(50);
    EXPECT_NEAR(rb->Velocity().x, 2.0f * 1.0f, 1e-2f);  // a = 2 over 1 second
    EXPECT_NEAR(rb->Velocity().z, 0.0f, 1e-3f);
    cf->SetEnabled(false);
    // Once the force is disabled the speed must hold: no further push, and no slowing either.
    const Vector3 v = rb->Velocity();
    Step(10);
    EXPECT_NEAR(rb->Velocity().x, v.x, 1e-4f);
}

TEST_F(RigidbodyTest, IgnoredLayersFallThroughEachOther) {
    Ground()->SetLayer(8);
    SceneObject* box = Box("Ghost", {0, 2, 0});
    box->SetLayer(9);
    Body(box);
    Physics::IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, as the setting holds for the pair in either order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Step(60);
    // In 60 steps, 1.2 s, a free fall covers about 7 units. A box stopped by the ground would rest
    // at 0.5; below -1 its centre is under the whole slab.
    EXPECT_LT(box->GetTransform()->Position().y, -1.0f);
}

TEST_F(RigidbodyTest, ResetRestoresWorldSettings) {
    Physics::SetGravity({0, 1, 0});
    Physics::IgnoreLayerCollision(3, 4);
    // Both settings differ from their defaults at this point, so the checks below can pass only if
    // Reset restores them.
    Engine::Get().Reset();
    EXPECT_EQ(Physics::Gravity(), Vector3(0, -9.81f, 0));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
}

TEST_F(RigidbodyTest, BadValuesAreRefusedWithAnErrorAndNeverSpread) {
    LogCapture capture;
    Ground();
    SceneObject* good = Box("Good", {3, 1, 0});
    // A healthy body in the same world shows whether a bad value reaches others through the shared
    // step.
    Rigidbody* goodBody = Body(good);
    SceneObject* bad = Box("Bad", {-3, 1, 0});
    Rigidbody* rb = Body(bad);
    const float nan = std::nanf("");
    rb->AddForce({nan, 0, 0});
    rb->AddForceAtPosition({1, 0, 0}, {nan, 0, 0}, ForceMode::Impulse);
    rb->SetVelocity({0, nan, 0});
    rb->SetMass(0);
    rb->SetMass(-1);
    rb->SetDrag(-1);
    bad->GetTransform()->SetPosition({nan, 0, 0});
    Physics::SetGravity({0, nan, 0});
    // Eight refused calls, each with at least one error, counted before the first Step: force,
    // force at position, velocity, mass twice, drag, position and gravity.
    EXPECT_GE(capture.CountLevel(LogLevel::Error), 8);
    Step(100);
    EXPECT_TRUE(bad->GetTransform()->Position().IsFinite());
    EXPECT_TRUE(rb->Velocity().IsFinite());
    EXPECT_NEAR(good->GetTransform()->Position().y, 0.5f, 0.05f);
    EXPECT_TRUE(goodBody->Velocity().IsFinite());
    // Still the default, since neither 0 nor -1 was taken over.
    EXPECT_FLOAT_EQ(rb->Mass(), 1.0f);

    // The core keeps a rotation that is not finite; the world must not take it.
    capture.Clear();
    SceneObject* wall = Box("Wall", {0, 1, 5});
    // The wall has to enter the world with a good pose first, so that the broken rotation reaches
    // a collider already in it.
    Step(1);
    const Quaternion broken{nan, 0, 0, 1};
    // The same bad rotation is handled in two ways: the body returns to its last good pose, while
    // the wall, which has no body, is taken out of the world.
    bad->GetTransform()->SetRotation(broken);
    wall->GetTransform()->SetRotation(broken);
    Step(20);
    EXPECT_GE(capture.CountLevel(LogLevel::Error), 2);
    EXPECT_NEAR(good->GetTransform()->Position().y, 0.5f, 0.05f);
    EXPECT_TRUE(goodBody->Velocity().IsFinite());
    EXPECT_NEAR(bad->GetTransform()->Position().y, 0.5f, 0.05f) << "the body took its last good pose back";
    RaycastHit hit;
    // The wall's front face was at z 4.5 across this ray's height, so a wall still in the world
    // would be hit.
    EXPECT_FALSE(Physics::Raycast({{0, 1, 0}, {0, 0, 1}}, hit, 10)) << "the broken wall left the world";
}

// The step walks its own array of the registered bodies: bodies leaving or joining the registry while
// contacts are delivered (the array's order changes) must leave every other body simulated and written back.
TEST_F(RigidbodyTest, BodiesLeavingOrJoiningDuringContactsKeepTheOthersMoving) {
    struct Case {
        const char* name;
        void (*change)(SceneObject& first, SceneObject& spare);
        // Whether each object sinks by more than one unit in the last 30 steps, after the change
        // has taken place.
        bool firstFalls, spareFalls;
    };
    const Case cases[] = {
        {"first body disabled", [](SceneObject& f, SceneObject&) { f.GetComponent<Rigidbody>()->SetEnabled(false); },
         false, false},
        {"first body destroyed now", [](SceneObject& f, SceneObject&) { DestroyImmediate(f.GetComponent<Rigidbody>()); },
         false, false},
        {"a body added", [](SceneObject&, SceneObject& s) { Body(&s); }, true, true},
        {"first out, a body added",
         [](SceneObject& f, SceneObject& s) {
             f.GetComponent<Rigidbody>()->SetEnabled(false);
             Body(&s);
         },
         false, true},
    };
    // Static because the callback is a plain function pointer and its lambda can capture nothing.
    // They are set anew for each case before any Step.
    static const Case* current = nullptr;
    static SceneObject* first = nullptr;
    static SceneObject* spare = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        current = &c;
        first = Box("First", {0, 10, 0});
        Body(first);
        SceneObject* others[] = {Box("Second", {5, 10, 0}), Box("Third", {10, 10, 0})};
        for (SceneObject* o : others) Body(o);
        // Has a collider but no body, so it hangs in place unless the case gives it one.
        spare = Box("Spare", {15, 10, 0});
        // The first body falls into this gate at once; the change happens in that contact's callback.
        SceneObject* gate = Box("Gate", {0, 9.5f, 0}, {2, 0.5f, 2});
        gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
        Listen(gate)->onTriggerBegin = [](ContactLog& self, Collider& other) {
            // The entry is recorded before this runs, so the count is already 1 on the first
            // event. Later events are turned away and the change happens once.
            if (other.GetSceneObject() != first || self.Count("trigger begin") != 1) return;
            current->change(*first, *spare);
        };
        Step(10);
        // Heights are taken after the change, so that the fall before it does not count.
        const float firstAt = first->GetTransform()->Position().y;
        const float spareAt = spare->GetTransform()->Position().y;
        const float othersAt = others[0]->GetTransform()->Position().y;
        // 0.6 s with no ground below: even a body starting from rest would fall about 1.8 units,
        // well past the limit of 1.
        Step(30);
        for (SceneObject* o : others)
            EXPECT_LT(o->GetTransform()->Position().y, othersAt - 1.0f) << o->Name() << " keeps falling";
        // Both started at the same height, so equal heights now show that neither missed a step
        // when the array changed.
        EXPECT_NEAR(others[0]->GetTransform()->Position().y, others[1]->GetTransform()->Position().y, 1e-4f);
        const auto fell = [](SceneObject* o, float at) { return o->GetTransform()->Position().y < at - 1.0f; };
        EXPECT_EQ(fell(first, firstAt), c.firstFalls);
        EXPECT_EQ(fell(spare, spareAt), c.spareFalls);
    }
}

}  // namespace
}  // namespace fl::test
