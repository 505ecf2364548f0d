/*
 * Drives the movement components frame by frame with artificial input and checks position, yaw,
 * speed and wheel forces. Gamepad axes, keys or pointer events go into InputFeed, a Step runs the
 * component, and the test then reads the transform or the component. Input stays as fed until it
 * is changed, so a test that needs a fresh press or a resting state has to release it and step
 * again. A frame lasts 0.02 s unless Step is given a time, and many expected numbers are a speed
 * multiplied by the frame time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/joystick/Joystick.h"
#include "engine/path/Path.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiTestSupport.h"
#include "game/template/CarController.h"
#include "game/template/CharacterMovement.h"
#include "game/template/Minion.h"
#include "game/template/RunnerMovement.h"
#include "game/template/RunnerPathLimiter.h"
#include "game/template/SimplyControls.h"
#include "support/Near.h"

namespace {

using fl::Vector2;
using fl::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what, float tolerance = 1e-4f) {
    fl::test::ExpectNear(a, b, tolerance, what);
}
float Yaw(const fl::Transform* t) { return t->EulerAngles().y; }
// Compares by the shortest turn, so an expected -90 matches a reading of 270, and 0 matches one
// just below 360.
void ExpectYaw(const fl::Transform* t, float yaw, const std::string& what) {
    EXPECT_NEAR(fl::Mathf::DeltaAngle(Yaw(t), yaw), 0, 1e-2f) << what;
}

// The feed is static, so a stick or key left pressed by one test would move the component of the
// next; it is cleared on both sides.
class MovementTest : public fl::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fl::InputFeed::Clear();
    }
    void TearDown() override {
        fl::InputFeed::Clear();
        UiTest::TearDown();
    }
    // Sets both axes together, so a case cannot inherit one of them from the case before. They
    // hold until the next call or Clear.
    static void Stick(float h, float v) {
        fl::InputFeed::SetGamepadAxis("Horizontal", h);
        fl::InputFeed::SetGamepadAxis("Vertical", v);
    }
};

// ---- CharacterMovement ----

class CharacterMovementTest : public MovementTest {
protected:
    // The limits apply to the guide's local x, not to a world axis. Turning the guide by 90
    // degrees keeps the two apart, so code that mixed them up would fail.
    void SetUp() override {
        MovementTest::SetUp();
        guide = Make("Guide")->GetTransform();
        guide->SetEulerAngles({0, 90, 0});  // forward is +x, right is -z
        character = Make("Character")->AddComponent<CharacterMovement>();
        character->pathMinionPlayer = guide;
        character->limitXMin = -2;
        character->limitXMax = 2;
    }
    fl::Transform* guide = nullptr;
    CharacterMovement* character = nullptr;
};

TEST_F(CharacterMovementTest, MovesAtItsSpeedAlongTheGuideWhateverThePush) {
    struct Case {
        float h, v;
        Vector3 step;  // per 0.02 s frame
        float yaw;
    };
    // The speed is 5 units a second, so a frame covers 5 * 0.02 = 0.1. A diagonal splits that into
    // 0.1 / sqrt(2) = 0.070711 on each axis and keeps the length. Stick right is the guide's
    // right, world -z, which is a yaw of 180.
    const Case cases[] = {
        {1, 0, {0, 0, -0.1f}, 180},
        {0.5f, 0, {0, 0, -0.1f}, 180},  // half a push, full speed
        {0, 1, {0.1f, 0, 0}, 90},
        {0, -0.3f, {-0.1f, 0, 0}, -90},
        {1, 1, {0.070711f, 0, -0.070711f}, 135},
        {0.5f, 0.5f, {0.070711f, 0, -0.070711f}, 135},
    };
    for (const Case& c : cases) {
        const std::string what = "stick (" + std::to_string(c.h) + ", " + std::to_string(c.v) + ")";
        // Starting from the origin makes the position after the Step equal to the step itself, and
        // keeps it well inside the limits.
        character->GetTransform()->SetPosition(Vector3::Zero());
        Stick(c.h, c.v);
        Step();
        ExpectNear(character->GetTransform()->Position(), c.step, what);
        // This is the distance covered in the frame, not a speed per second.
        EXPECT_NEAR(character->GetSpeedCharacter(), 0.1f, 1e-4f) << what;
        ExpectYaw(character->GetTransform(), c.yaw, what);
    }
}

TEST_F(CharacterMovementTest, NoInputBelowATenth) {
    character->GetTransform()->SetPosition({1, 0, 0});
    // The raw length is about 0.07, under a tenth, so the comparison with a tenth has to come
    // after the scaling to length one.
    Stick(0.05f, 0.05f);  // normalised this is a full push: still moves
    Step();
    EXPECT_GT(character->GetSpeedCharacter(), 0.09f);
    const Vector3 at = character->GetTransform()->Position();
    Stick(0, 0);
    Step(3);
    ExpectNear(character->GetTransform()->Position(), at, "no stick");
}

TEST_F(CharacterMovementTest, AStepPastTheLimitIsUndoneButStillTurns) {
    // Local x of the guide is world -z: 1.95 in local x is world z = -1.95.
    character->GetTransform()->SetPosition({0, 0, -1.95f});
    // A step of 0.1 would reach local x 2.05, past the limit of 2. The whole step is dropped
    // rather than shortened to end at 2, and the reported speed is 0 because no distance was
    // covered.
    Stick(1, 0);
    Step();
    ExpectNear(character->GetTransform()->Position(), {0, 0, -1.95f}, "undone");
    EXPECT_EQ(character->GetSpeedCharacter(), 0);
    ExpectYaw(character->GetTransform(), 180, "turned toward the attempted step");
    Stick(-1, 0);
    Step();
    ExpectNear(character->GetTransform()->Position(), {0, 0, -1.85f}, "back inside");
    ExpectYaw(character->GetTransform(), 0, "turned back");
}

// ---- Minion ----

class MinionTest : public MovementTest {
protected:
    // The road is L-shaped: 20 units along +z, then 20 along +x. The corner gives one path two
    // headings, yaw 0 and yaw 90.
    void SetUp() override {
        MovementTest::SetUp();
        auto* holder = Make("Road")->AddComponent<fl::PathHolder>();
        holder->Points = {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}};
        target = Make("Character")->GetTransform();
        minion = Make("Minion")->AddComponent<Minion>();
        minion->pathProvider = holder;
        minion->target = target;
    }
    fl::Transform* target = nullptr;
    Minion* minion = nullptr;
};

TEST_F(MinionTest, StaysOnThePathBesideTheCharacterWithThePathsHeading) {
    struct Case {
        Vector3 character, minion;
        float yaw;
    };
    // The minion takes the nearest point on the path and ignores the character's height and
    // sideways offset. (9, 0, 24) is 4 units from the second leg but almost 10 from the first, so
    // the minion stands at (9, 0, 20) with a yaw of 90.
    const Case cases[] = {
        {{3, 0, 7}, {0, 0, 7}, 0},
        {{-4, 5, 12}, {0, 0, 12}, 0},
        {{9, 0, 24}, {9, 0, 20}, 90},
    };
    for (const Case& c : cases) {
        const std::string what = "character at z " + std::to_string(c.character.z);
        target->SetPosition(c.character);
        Step();
        ExpectNear(minion->GetTransform()->Position(), c.minion, what);
        ExpectYaw(minion->GetTransform(), c.yaw, what);
        EXPECT_NEAR(minion->GetTransform()->EulerAngles().z, 0, 1e-3f) << what;
    }
}

TEST_F(MinionTest, OffTheRoadBeyondNineUnitsEitherSide) {
    target->SetPosition({0, 0, 5});
    Step();  // the guide sits at (0, 0, 5) looking along +z
    struct Case {
        Vector3 point;
        bool off;
    };
    // Just the sideways distance from the minion counts, which is world x while it faces +z; a
    // point 495 units ahead is still on the road. Exactly 9 is also still on it, on either side.
    const Case cases[] = {
        {{9, 0, 5}, false}, {{-9, 0, 5}, false}, {{9.01f, 0, 5}, true}, {{-9.5f, 3, 5}, true}, {{0, 0, 500}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(minion->ItsOutOfTheRoad(c.point), c.off) << "x " << c.point.x;
    fl::Transform* far = Make("Far")->GetTransform();
    far->SetPosition({12, 0, 0});
    EXPECT_TRUE(minion->ItsOutOfTheRoad(*far));
}

TEST_F(MinionTest, WithoutAPathItStaysAndSaysSoOnce) {
    minion->pathProvider = nullptr;
    minion->GetTransform()->SetPosition({1, 2, 3});
    fl::LogCapture log;
    // Over three frames a warning given every frame would count 3.
    Step(3);
    ExpectNear(minion->GetTransform()->Position(), {1, 2, 3}, "unmoved");
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Warning), 1);
}

// ---- RunnerMovement ----

// The stick is a 200 x 200 element in the middle of the 1000 x 800 screen: the pointer at
// (500 + 100 x, 400 + 100 y) pushes it to (x, y).
class RunnerMovementTest : public MovementTest {
protected:
    void SetUp() override {
        MovementTest::SetUp();
        fl::Canvas* canvas = MakeCanvas();
        fl::Image* base = MakeImage(canvas->GetTransform(), "Stick", {0, 0}, {200, 200});
        stick = base->GetSceneObject()->AddComponent<fl::Joystick>();
        reference = Make("Reference")->GetTransform();
        runner = Make("Runner")->AddComponent<RunnerMovement>();
        runner->joystick = stick;
        runner->m_Tpath = reference;
        // The tests run frames of 0.5 s and 2 s, which a limit of a third of a second would cut
        // short, shrinking the steps. The limit is shared by the engine, so TearDown puts it back.
        fl::Time::SetMaximumDeltaTime(5);
        Step(1, 0.0f);  // lays out the stick
    }
    void TearDown() override {
        fl::Time::SetMaximumDeltaTime(1.0f / 3.0f);
        MovementTest::TearDown();
    }
    // Presses the stick in its middle and drags it to d in frames of no time, then runs one frame of
    // dt with it held; returns the runner's step. (The rim itself is outside the rectangle, so the
    // press starts inside.)
    Vector3 Push(Vector2 d, float dt) {
        // The frames of no time let the stick take in each event without moving the runner, so the
        // frame of dt alone makes the step. As the result is a difference of positions, a case can
        // start wherever the last one ended.
        fl::InputFeed::PointerDown({500, 400});
        Step(1, 0.0f);
        fl::InputFeed::PointerMove({500 + 100 * d.x, 400 + 100 * d.y});
        Step(1, 0.0f);
        const Vector3 before = runner->GetTransform()->Position();
        Step(1, dt);
        const Vector3 step = runner->GetTransform()->Position() - before;
        // Released before returning, so the next Push begins with a new press in the middle.
        fl::InputFeed::PointerUp({500 + 100 * d.x, 400 + 100 * d.y});
        Step(1, 0.0f);
        return step;
    }
    fl::Joystick* stick = nullptr;
    fl::Transform* reference = nullptr;
    RunnerMovement* runner = nullptr;
};

TEST_F(RunnerMovementTest, StepsFollowTheStickAndTheSwitches) {
    struct Case {
        const char* what;
        Vector2 d;
        bool backward, look, move;
        float minMagnitude;
        Vector3 step;  // over half a second
    };
    // A full push at 5 units a second for 0.5 s gives 2.5, and a smaller push gives a smaller
    // step: 0.51 makes 1.275. Without backward movement just the backward part is dropped, so
    // (0.6, -0.8) still goes right by 0.6 * 2.5 = 1.5. The dead zone includes its edge: a push of
    // 0.5 against a minimum of 0.5 does not move.
    const Case cases[] = {
        {"forward", {0, 1}, true, true, true, 0.1f, {0, 0, 2.5f}},
        {"right", {1, 0}, true, true, true, 0.1f, {2.5f, 0, 0}},
        {"back, turning", {0, -1}, false, true, true, 0.1f, {0, 0, -2.5f}},
        {"back-right, no back, no turn", {0.6f, -0.8f}, false, false, true, 0.1f, {1.5f, 0, 0}},
        {"straight back, no back, no turn", {0, -1}, false, false, true, 0.1f, {0, 0, 0}},
        {"at the dead zone", {0.5f, 0}, true, true, true, 0.5f, {0, 0, 0}},
        {"just past it", {0.51f, 0}, true, true, true, 0.5f, {1.275f, 0, 0}},
        {"cannot move", {1, 0}, true, true, false, 0.1f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        runner->canGoBackward = c.backward;
        runner->lookAtDirection = c.look;
        runner->canMove = c.move;
        runner->joystickMinMagnitude = c.minMagnitude;
        ExpectNear(Push(c.d, 0.5f), c.step, c.what, 1e-3f);
    }
}

TEST_F(RunnerMovementTest, StepsAlongTheReferenceButTurnsInWorldTerms) {
    reference->SetEulerAngles({0, 90, 0});  // forward +x, right -z
    // The reference turns the step but not the facing: pushing up moves the runner to world +x
    // while its yaw stays 0, as if the stick were read in world axes.
    ExpectNear(Push({0, 1}, 0.5f), {2.5f, 0, 0}, "forward of the reference", 1e-3f);
    ExpectYaw(runner->GetTransform(), 0, "faces the stick's own direction");
    ExpectNear(Push({1, 0}, 0.5f), {0, 0, -2.5f}, "right of the reference", 1e-3f);
    ExpectYaw(runner->GetTransform(), 90, "right on the stick");
}

TEST_F(RunnerMovementTest, ALongFrameMovesOneStepAtMost) {
    // At 5 units a second, two seconds would give 10; the step is capped at 5. The raised maximum
    // frame time matters here, since a frame shortened by the engine would never reach the cap.
    ExpectNear(Push({1, 0}, 2.0f), {5, 0, 0}, "two-second frame", 1e-3f);
}

TEST_F(RunnerMovementTest, DebugLines) {
    // 50 pixels right of the middle, on a stick that reaches 100 pixels each way, is a push of
    // 0.5.
    fl::InputFeed::PointerDown({550, 400});
    Step(1, 0.0f);
    Step(1, 0.5f);
    fl::LogCapture log;
    runner->DebugJoystickInformations();
    runner->DebugMovementInformations();
    EXPECT_TRUE(log.Has(fl::LogLevel::Info, "Joystick Horizontal Axis = 0.5, Joystick Vertical Axis = 0"));
    EXPECT_TRUE(log.Has(fl::LogLevel::Info, "Joystick Direction = (0.50, 0.00), Joystick Direction Magnitude = 0.5"));
    // The logged directions are per second: 0.5 * 5 = 2.5, not yet multiplied by the half second
    // of the frame.
    EXPECT_TRUE(log.Has(fl::LogLevel::Info, "Forward Direction = (0.00, 0.00, 0.00), Right Direction = (2.50, 0.00, 0.00)"));
    EXPECT_TRUE(log.Has(fl::LogLevel::Info, "Next Direction = (2.50, 0.00, 0.00)"));
}

TEST_F(RunnerMovementTest, PathLimiterLogsThePositionInThePathsSpaceOnce) {
    fl::SceneObject* path = Make("Path");
    path->GetTransform()->SetPosition({10, 0, 0});
    fl::SceneObject* o = Make("Limited");
    // Kept inactive until the path is set and the log capture is running, so the component cannot
    // wake without a path or log its line unseen.
    o->SetActive(false);
    o->GetTransform()->SetPosition({12, 1, 3});
    o->AddComponent<RunnerPathLimiter>()->path = path;
    fl::LogCapture log;
    o->SetActive(true);
    Step(3);
    // The path is not rotated, so its space differs by the offset alone: 12 - 10 = 2 on x. Three
    // frames give one line, so it is not written per frame.
    EXPECT_EQ(log.Count(fl::LogLevel::Info, "(2.00, 1.00, 3.00)"), 1);
}

// ---- SimplyControls ----

class SimplyControlsTest : public MovementTest {
protected:
    void SetUp() override {
        MovementTest::SetUp();
        fl::SceneObject* ground = Make("Ground");
        // A box 1 unit high centred at -0.5 has its top at y = 0, so the heights in these tests
        // are heights above the ground.
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<fl::BoxCollider>()->SetSize({200, 1, 200});
        fl::SceneObject* o = Make("Walker");
        o->GetTransform()->SetPosition({0, 1.2f, 0});
        walker = o->AddComponent<SimplyControls>();
        // 30 frames are 0.6 s, while the drop of about 0.2 units takes roughly 0.2 s.
        Step(30);  // falls onto the ground
    }
    SimplyControls* walker = nullptr;
};

TEST_F(SimplyControlsTest, WakesWithItsOwnControllerAndStandsOnTheGround) {
    // The fixture adds no CharacterController itself, so the one found here came with
    // SimplyControls.
    ASSERT_NE(walker->Controller(), nullptr);
    EXPECT_EQ(walker->GetSceneObject()->GetComponent<fl::CharacterController>(), walker->Controller());
    EXPECT_TRUE(walker->GroundedPlayer());
    EXPECT_NEAR(walker->GetTransform()->Position().y, 1.0f, 0.1f);
}

TEST_F(SimplyControlsTest, WalksAtTwoUnitsASecondFacingTheWayItGoes) {
    const Vector3 start = walker->GetTransform()->Position();
    Stick(1, 0);
    // 50 frames of 0.02 s make one second, so the distance walked equals the speed.
    Step(50);
    const Vector3 end = walker->GetTransform()->Position();
    EXPECT_NEAR(end.x - start.x, 2.0f, 0.05f);
    EXPECT_NEAR(end.z - start.z, 0, 0.01f);
    ExpectYaw(walker->GetTransform(), 90, "faces +x");
}

TEST_F(SimplyControlsTest, JumpsOnlyFromTheGround) {
    fl::InputFeed::KeyDown(fl::KeyCode::Space);
    Step();
    // The jump sets sqrt(29.43), about 5.42, and one frame of gravity, about 0.2, is already taken
    // off when the value is read, leaving about 5.23.
    EXPECT_NEAR(walker->PlayerVelocity().y, std::sqrt(1.0f * 3.0f * 9.81f) - 9.81f * 0.02f, 1e-3f);
    // Released first, so that the next KeyDown is a new press and not a held key; being in the air
    // is then the one thing that can block the jump.
    fl::InputFeed::KeyUp(fl::KeyCode::Space);
    Step(5);
    ASSERT_FALSE(walker->GroundedPlayer());
    const float before = walker->PlayerVelocity().y;
    fl::InputFeed::KeyDown(fl::KeyCode::Space);
    Step();
    EXPECT_NEAR(walker->PlayerVelocity().y, before - 9.81f * 0.02f, 1e-4f) << "a press in the air does nothing";
    fl::InputFeed::KeyUp(fl::KeyCode::Space);
    // Two seconds are enough: up and down from about 5.4 units a second takes around 1.1 s.
    Step(100);
    EXPECT_TRUE(walker->GroundedPlayer()) << "lands again";
}

// ---- CarController ----

class CarControllerTest : public MovementTest {
protected:
    void SetUp() override {
        MovementTest::SetUp();
        fl::SceneObject* ground = Make("Ground");
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<fl::BoxCollider>()->SetSize({200, 1, 200});
        fl::SceneObject* car = Make("Car");
        car->GetTransform()->SetPosition({0, 1.0f, 0});
        car->AddComponent<fl::Rigidbody>()->SetMass(1500);
        fl::SceneObject* chassis = Make("Chassis");
        chassis->GetTransform()->SetParent(car->GetTransform(), false);
        chassis->AddComponent<fl::BoxCollider>()->SetSize({1.8f, 0.6f, 4});
        // The order is front left, front right, rear left, rear right, with the front at positive
        // z. The arrays wheels and visuals share it, and the tests index by it, so the assignments
        // to the controller below must keep to it.
        const Vector3 places[] = {{-0.9f, -0.4f, 1.4f}, {0.9f, -0.4f, 1.4f}, {-0.9f, -0.4f, -1.4f}, {0.9f, -0.4f, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            fl::SceneObject* w = Make("Wheel" + std::to_string(i));
            w->GetTransform()->SetParent(car->GetTransform(), false);
            w->GetTransform()->SetLocalPosition(places[i]);
            wheels[i] = w->AddComponent<fl::WheelCollider>();
            wheels[i]->SetRadius(0.35f);
            // The visuals are not children of the car, so they follow the wheels only if the
            // controller writes their pose.
            visuals[i] = Make("Visual" + std::to_string(i))->GetTransform();
        }
        controller = car->AddComponent<CarController>();
        controller->motorForce = 1200;
        controller->breakForce = 3000;
        controller->maxSteerAngle = 30;
        controller->frontLeftWheelCollider = wheels[0];
        controller->frontRightWheelCollider = wheels[1];
        controller->rearLeftWheelCollider = wheels[2];
        controller->rearRightWheelCollider = wheels[3];
        controller->frontLeftWheelTransform = visuals[0];
        controller->frontRightWheeTransform = visuals[1];
        controller->rearLeftWheelTransform = visuals[2];
        controller->rearRightWheelTransform = visuals[3];
        // One second for the car to drop onto its wheels before a test begins.
        Step(50);
    }
    fl::WheelCollider* wheels[4] = {};
    fl::Transform* visuals[4] = {};
    CarController* controller = nullptr;
};

TEST_F(CarControllerTest, ThrottleDrivesTheFrontWheelsAndSteeringTurnsThem) {
    struct Case {
        float h, v;
        bool space;
        float brake;
    };
    // The last row holds throttle and Space together: the front wheels still get their motor
    // torque of -1200 while the brake is 3000, so braking does not cut the motor.
    const Case cases[] = {
        {0, 1, false, 0},
        {-0.5f, 0.25f, false, 0},  // part pushes scale torque and angle
        {1, 0, true, 3000},        // Space with no throttle brakes every wheel
        {0, -1, true, 3000},
    };
    for (const Case& c : cases) {
        const std::string what = "h " + std::to_string(c.h) + ", v " + std::to_string(c.v) + (c.space ? ", space" : "");
        Stick(c.h, c.v);
        if (c.space) fl::InputFeed::KeyDown(fl::KeyCode::Space);
        Step();
        // The expected torque and angle are computed from the axis values that the input reports.
        // The two checks after them make sure an axis is zero exactly when its stick is, since
        // otherwise a dead input would let the comparisons pass as 0 against 0.
        const float frontMotor = fl::Input::GetAxis("Vertical") * 1200;
        const float steer = fl::Input::GetAxis("Horizontal") * 30;
        EXPECT_EQ(fl::Input::GetAxis("Vertical") == 0, c.v == 0) << what;
        EXPECT_EQ(fl::Input::GetAxis("Horizontal") == 0, c.h == 0) << what;
        EXPECT_FLOAT_EQ(wheels[0]->MotorTorque(), frontMotor) << what;
        EXPECT_FLOAT_EQ(wheels[1]->MotorTorque(), frontMotor) << what;
        EXPECT_FLOAT_EQ(wheels[2]->MotorTorque(), 0) << what << ": front-wheel drive";
        EXPECT_FLOAT_EQ(wheels[3]->MotorTorque(), 0) << what;
        EXPECT_FLOAT_EQ(wheels[0]->SteerAngle(), steer) << what;
        EXPECT_FLOAT_EQ(wheels[1]->SteerAngle(), steer) << what;
        EXPECT_FLOAT_EQ(wheels[2]->SteerAngle(), 0) << what;
        for (fl::WheelCollider* w : wheels) EXPECT_FLOAT_EQ(w->BrakeTorque(), c.brake) << what;
        EXPECT_EQ(controller->isBreaking, c.space) << what;
        EXPECT_FLOAT_EQ(controller->currentbreakForce, c.brake) << what;
        // Everything is let go for one frame, so a brake or steering angle left from one case
        // cannot pass for the result of the next.
        if (c.space) fl::InputFeed::KeyUp(fl::KeyCode::Space);
        Stick(0, 0);
        Step();
    }
}

TEST_F(CarControllerTest, VisualWheelsSitOnTheirColliders) {
    fl::InputFeed::KeyDown(fl::KeyCode::Space);
    // The visuals are placed during the step and the colliders are read after it, so on a moving
    // car the two poses could differ by the travel in between.
    Step(20);  // held still by the brakes
    for (int i = 0; i < 4; ++i) {
        Vector3 p;
        fl::Quaternion q;
        wheels[i]->GetWorldPose(p, q);
        ExpectNear(visuals[i]->Position(), p, "wheel " + std::to_string(i), 1e-2f);
        EXPECT_LT(fl::Quaternion::Angle(visuals[i]->Rotation(), q), 1.0f) << "wheel " << i;
    }
}

// Space brakes as hard with the throttle held as without it: on a braking wheel the brake wins.
TEST_F(CarControllerTest, HoldingSpaceBrakesAsHardWithTheThrottleHeld) {
    auto* body = controller->GetComponent<fl::Rigidbody>();
    float after[2] = {};
    // Round 0 brakes with the throttle released and round 1 with it held. Both speed up from rest
    // for 2 s and brake for 0.2 s before the speed is read, so the brake phase is the only
    // difference. The 100 frames after the reading bring the car to rest again, without which
    // round 1 would start faster.
    for (int throttle = 0; throttle < 2; ++throttle) {
        Stick(0, 1);
        Step(100);
        Stick(0, static_cast<float>(throttle));
        fl::InputFeed::KeyDown(fl::KeyCode::Space);
        Step(10);
        after[throttle] = body->Velocity().Magnitude();
        Step(100);  // stopped, for the next round
        fl::InputFeed::KeyUp(fl::KeyCode::Space);
    }
    Stick(0, 0);
    EXPECT_NEAR(after[1], after[0], 0.1f);
}

TEST_F(CarControllerTest, MissingWheelsAreSkipped) {
    // One wheel loses its collider and another its visual, so the step meets both kinds of null.
    // The front right wheel is still driven at full torque, while the front left reads 0 because
    // the controller no longer reaches it.
    controller->frontLeftWheelCollider = nullptr;
    controller->rearRightWheelTransform = nullptr;
    Stick(0, 1);
    Step();
    EXPECT_FLOAT_EQ(wheels[1]->MotorTorque(), 1200);
    EXPECT_FLOAT_EQ(wheels[0]->MotorTorque(), 0);
}

}  // namespace
