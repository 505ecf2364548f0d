/*
 * Moves a walking capsule and a four-wheeled car through the physics world and checks where they
 * end up and what they report. The character goes by explicit Move calls, which update its
 * position and collision flags at once, while Step runs the rest of the world. The car is built
 * and left to settle in SetUp; Drive then sets the wheels' torque, steering and brake before each
 * step, and the speed is read back from the body. Checks on positions and speeds use tolerances or
 * limits, since the solver does not land on exact values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/WheelCollider.h"

namespace fl::test {
namespace {

class CharacterTest : public PhysicsTest {
protected:
    // Takes the height of the feet, so a walker standing on the ground has its object at y 1. The
    // height checks in the tests count from there.
    CharacterController* Walker(const Vector3& feet) {
        SceneObject* o = Make("Walker");
        o->GetTransform()->SetPosition(feet + Vector3{0, 1, 0});  // capsule of height 2 centred on the object
        return o->AddComponent<CharacterController>();
    }
    // Walks `frames` frames of 0.02 s at `speed` along +z with a little gravity, as a game would.
    static void Walk(CharacterController* cc, int frames, float speed = 2.0f) {
        for (int i = 0; i < frames; ++i) {
            // Move takes a distance, not a velocity: at speed 2 each frame goes 0.04 forward and
            // 0.004 down. The small downward part keeps the capsule pressed to the ground, so that
            // it still reports grounded.
            cc->Move(Vector3{0, -0.2f, speed} * 0.02f);
            Step(1);
        }
    }
};

TEST_F(CharacterTest, StandsOnTheGroundAndReportsGrounded) {
    Ground();
    CharacterController* cc = Walker({0, 0.3f, 0});
    EXPECT_FALSE(cc->IsGrounded());
    // The moves add up to 1.5 units down against a gap of 0.3, so the later ones push against the
    // ground. No Step is needed: Move finds the ground by itself.
    for (int i = 0; i < 30; ++i) cc->Move({0, -0.05f, 0});
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_TRUE(HasFlag(cc->Flags(), CollisionFlags::Below));
    EXPECT_NEAR(cc->GetTransform()->Position().y, 1.0f, 0.02f);
}

TEST_F(CharacterTest, ClimbsAStepLowerThanTheStepOffset) {
    Ground();
    // The step spans z 2 to 4, so a walk of three units ends on top of it and not beyond.
    Box("Step", {0, 0.1f, 3}, {4, 0.2f, 2});  // top at 0.2, below the default step offset of 0.3
    CharacterController* cc = Walker({0, 0, 0});
    Walk(cc, 75);  // three units forward
    const Vector3 p = cc->GetTransform()->Position();
    EXPECT_GT(p.z, 2.7f);
    EXPECT_NEAR(p.y, 1.2f, 0.03f) << "standing on top of the step";
    EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(CharacterTest, AWallStopsItAndItSlidesAlong) {
    Ground();
    Box("Wall", {0, 1, 3}, {10, 2, 1});  // too high to step over
    CharacterController* cc = Walker({0, 0, 0});
    for (int i = 0; i < 100; ++i) {
        // Over 100 frames this asks for 4 units forward and 2 sideways. The wall's near face is at
        // z 2.5, so most of the forward part is lost while the sideways part should remain.
        cc->Move(Vector3{1, -0.2f, 2} * 0.02f);
        Step(1);
    }
    const Vector3 p = cc->GetTransform()->Position();
    EXPECT_NEAR(p.z, 2.5f - 0.5f, 0.05f) << "stops at the wall, less its radius";
    EXPECT_GT(p.x, 1.5f) << "keeps the sideways part of the motion";
    EXPECT_TRUE(HasFlag(cc->Flags(), CollisionFlags::Sides));
}

TEST_F(CharacterTest, DoesNotWalkUpSlopesSteeperThanTheLimit) {
    Ground();
    SceneObject* ramp = Box("Ramp", {0, 0, 4}, {4, 0.2f, 6});
    ramp->GetTransform()->SetRotation(Quaternion::Euler(-60, 0, 0));  // rises towards +z
    CharacterController* cc = Walker({0, 0, 0});
    Walk(cc, 150);
    // Standing on flat ground gives 1, so 1.4 allows for a little lift at the foot of the ramp but
    // not for a climb.
    EXPECT_LT(cc->GetTransform()->Position().y, 1.4f);
    // Same walker, same ramp: with the limit above the ramp's 60 degrees it gets up, which shows
    // that the limit was what held it back.
    cc->SetSlopeLimit(80);
    Walk(cc, 150);
    EXPECT_GT(cc->GetTransform()->Position().y, 2.0f);
}

// Colliders on the capsule's own object, or on the body it rides with, are part of the character: they
// must not stop it, while the same box standing apart does.
TEST_F(CharacterTest, ItsOwnObjectsAndBodysCollidersDoNotBlockIt) {
    enum class Where { OwnObject, OwnBodyChild, ParentBody, Apart };
    const struct {
        const char* what;
        Where where;
        bool blocks;
    } cases[] = {
        {"a box on its own object", Where::OwnObject, false},
        {"a box on a child of its own kinematic body", Where::OwnBodyChild, false},
        {"a box on the parent body it hangs under", Where::ParentBody, false},
        {"the same box on an object of its own", Where::Apart, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Get().Reset();
        Ground();
        CharacterController* cc = Walker({0, 0, 0});
        SceneObject* self = cc->GetSceneObject();
        // A box just ahead of the capsule, in its way if it counted.
        const Vector3 boxAt{0, 1, 0.9f};
        const Vector3 boxSize{1, 1, 0.6f};
        switch (c.where) {
            case Where::OwnObject: {
                auto* box = self->AddComponent<BoxCollider>();
                // The centre is relative to the object, which sits at y 1, so this box fills the
                // same space as `boxAt` does in the other cases.
                box->SetCenter({0, 0, 0.9f});
                box->SetSize(boxSize);
                break;
            }
            case Where::OwnBodyChild: {
                Body(self, false, true);
                SceneObject* part = Box("Part", boxAt, boxSize);
                part->GetTransform()->SetParent(self->GetTransform());
                break;
            }
            case Where::ParentBody: {
                SceneObject* rig = Make("Rig");
                Body(rig, false, true);
                // Here the walker has no body of its own; it belongs to the rig's body only
                // through its parent.
                self->GetTransform()->SetParent(rig->GetTransform());
                SceneObject* part = Box("Part", boxAt, boxSize);
                part->GetTransform()->SetParent(rig->GetTransform());
                break;
            }
            case Where::Apart: Box("Apart", boxAt, boxSize); break;
        }
        Step(1);
        // The capsule's front would go from z 0.5 to 0.8, while the box begins at 0.6. A box that
        // counts therefore stops it after about 0.1, and one that does not lets it go the full
        // 0.3.
        cc->Move({0, 0, 0.3f});
        // Blocked, it stops short of the box, 0.1 ahead of it at the start.
        if (c.blocks) EXPECT_LT(cc->GetTransform()->Position().z, 0.1f);
        else EXPECT_NEAR(cc->GetTransform()->Position().z, 0.3f, 0.01f);
        EXPECT_EQ(HasFlag(cc->Flags(), CollisionFlags::Sides), c.blocks);
    }
}

TEST_F(CharacterTest, SetsOffTriggers) {
    Ground();
    SceneObject* zone = Box("Zone", {0, 1, 2});
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    ContactLog* log = Listen(zone);
    CharacterController* cc = Walker({0, 0, 0});
    Walk(cc, 75);
    // The test adds no Rigidbody to the walker, so the controller alone must be enough to set off
    // a trigger.
    EXPECT_EQ(log->Count("trigger begin"), 1);
    EXPECT_GT(cc->GetTransform()->Position().z, 2.9f) << "triggers do not block";
}

class VehicleTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Ground();
        car = Make("Car");
        car->GetTransform()->SetPosition({0, 1.0f, 0});
        body = Body(car);
        body->SetMass(1500);
        SceneObject* chassis = Box("Chassis", {0, 1.0f, 0}, {1.8f, 0.6f, 4});
        chassis->GetTransform()->SetParent(car->GetTransform());
        const Vector3 places[] = {{-0.9f, 0.6f, 1.4f}, {0.9f, 0.6f, 1.4f}, {-0.9f, 0.6f, -1.4f}, {0.9f, 0.6f, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject* w = Make("Wheel" + std::to_string(i));
            w->GetTransform()->SetParent(car->GetTransform(), false);
            // `places` holds positions in the world with the car at height 1; taking that off
            // gives the local ones, such as 0.6 - 1 = -0.4 for the height.
            w->GetTransform()->SetLocalPosition(places[i] - Vector3{0, 1.0f, 0});
            wheels[i] = w->AddComponent<WheelCollider>();
            wheels[i]->SetRadius(0.35f);
        }
        // Without this, the first readings of each test would include the drop onto the springs.
        Step(50);  // settle on the suspension
    }
    // A magnitude: it has no direction and includes any bobbing up and down, so tests that care
    // about direction read the velocity itself.
    float Speed() const { return body->Velocity().Magnitude(); }
    // Wheels 0 and 1, the front pair, are driven and steered; all four brake. The values are set
    // ahead of each Step so that this step already uses them.
    void Drive(float torque, float steer, float brake, int frames) {
        for (int i = 0; i < frames; ++i) {
            wheels[0]->SetMotorTorque(torque);
            wheels[1]->SetMotorTorque(torque);
            wheels[0]->SetSteerAngle(steer);
            wheels[1]->SetSteerAngle(steer);
            for (WheelCollider* w : wheels) w->SetBrakeTorque(brake);
            Step(1);
        }
    }
    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};
};

TEST_F(VehicleTest, RestsOnItsWheels) {
    EXPECT_TRUE(wheels[0]->IsGrounded());
    const Vector3 settled = car->GetTransform()->Position();
    Step(50);
    EXPECT_LT(Vector3::Distance(car->GetTransform()->Position(), settled), 0.01f);
    EXPECT_LT(Vector3(body->Velocity().x, 0, body->Velocity().z).Magnitude(), 0.01f);
    Vector3 p;
    Quaternion q;
    wheels[2]->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.35f, 0.05f) << "the wheel centre sits one radius above the ground";
    EXPECT_GT(car->GetTransform()->Position().y, 0.5f);
}

TEST_F(VehicleTest, AParkedCarReportsNoSpeedInAnyDirection) {
    for (int i = 0; i < 50; ++i) {
        Step(1);
        const Vector3 v = body->Velocity();
        // Every frame is checked, vertical part included, because a shiver that cancels out over
        // time would not show in the position. The assert stops at the first bad frame, which the
        // message names.
        ASSERT_LT(v.Magnitude(), 0.01f) << "frame " << i << ": " << v.x << " " << v.y << " " << v.z;
    }
}

TEST_F(VehicleTest, AcceleratesSteersAndBrakes) {
    Drive(1500, 0, 0, 100);
    const float cruising = Speed();
    EXPECT_GT(cruising, 3.0f);
    EXPECT_GT(body->Velocity().z, 0.9f * cruising) << "positive torque drives along +z";
    EXPECT_GT(wheels[0]->Rpm(), 10.0f);

    const float headingBefore = car->GetTransform()->EulerAngles().y;
    Drive(800, 25, 0, 60);
    // DeltaAngle gives the signed shortest turn, so passing through 0 does no harm: from 350 to 20
    // counts as 30.
    float turned = Mathf::DeltaAngle(headingBefore, car->GetTransform()->EulerAngles().y);
    EXPECT_GT(turned, 10.0f) << "a positive steer angle turns to the right (clockwise from above)";
    Vector3 p;
    Quaternion q;
    wheels[0]->GetWorldPose(p, q);
    EXPECT_GT(Quaternion::Angle(q, car->GetTransform()->Rotation()), 5.0f);

    // One frame with neither torque nor brake, so that the speed to compare with is taken with the
    // throttle already off.
    Drive(0, 0, 0, 1);
    const float beforeBrake = Speed();
    Drive(0, 0, 3000, 100);
    EXPECT_LT(Speed(), 0.5f);
    // The relative limit matters for a slow car: from a speed of 1 it asks for less than 0.2,
    // where the fixed limit would accept 0.5.
    EXPECT_LT(Speed(), beforeBrake * 0.2f);
}

// A wheel that brakes gives no drive: throttle held with the brake stops the car as the brake alone does.
TEST_F(VehicleTest, TheBrakeWinsOverTheThrottleOnABrakingWheel) {
    Drive(1500, 0, 0, 100);
    const float cruising = Speed();
    ASSERT_GT(cruising, 3.0f);
    // Same brake torque and number of frames as in the test of the brake alone, and the same
    // limits, but with the front wheels' throttle held.
    Drive(1500, 0, 3000, 100);
    EXPECT_LT(Speed(), 0.5f);
    EXPECT_LT(Speed(), cruising * 0.2f);
}

TEST_F(VehicleTest, RollsOnWithoutBrakes) {
    Drive(1500, 0, 0, 60);
    const float v = Speed();
    Drive(0, 0, 0, 50);
    // Rolling freely for one second may cost some speed, but less than a third of it; a brake that
    // stayed on would take far more.
    EXPECT_GT(Speed(), 0.7f * v);
}

}  // namespace
}  // namespace fl::test
