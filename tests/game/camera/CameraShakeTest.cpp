/*
 * Drives the camera shake frame by frame and checks its strength, its running time and the pose it
 * leaves behind. The fixture sets a duration of four frames. The first jump happens inside the
 * Shake call, each frame then takes 0.125 s off the time left, and the camera is reset one frame
 * after that time has run out. An undelayed shake of 0.5 s therefore ends on the fifth frame after
 * the call, which is where the frame counts in the tests come from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/Quaternion.h"
#include "game/camera/CameraFixture.h"

namespace {

using camera::test::CameraTest;
using fl::Quaternion;
using fl::Vector3;

// Frames of 0.125 s against durations of whole eighths, so the remaining time counts down exactly.
constexpr float kFrame = 0.125f;

class CameraShakeTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        Build();
        manager->ShakeData.Durration = 0.5f;  // jumps at 0.5, 0.375, 0.25 and 0.125 s left
    }
    static void Frame(int n = 1) { Step(n, kFrame); }

    // Exactly at rest: not merely close.
    void ExpectAtRest() const {
        const fl::Transform* t = CameraTransform();
        EXPECT_EQ(t->LocalPosition().x, 0.0f);
        EXPECT_EQ(t->LocalPosition().y, 0.0f);
        EXPECT_EQ(t->LocalPosition().z, 0.0f);
        const Quaternion q = t->LocalRotation();
        // Compared component by component, so even w = -1, which describes the same rotation, does
        // not count as rest.
        EXPECT_TRUE(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_EQ(t->LocalEulerAngles(), Vector3::Zero());
    }
};

TEST_F(CameraShakeTest, StrengthFadesAlongTheCurveThenTheCameraRestsExactly) {
    // The default curve fades evenly: strength 0.1 times the remaining fraction.
    const float expected[] = {0.1f, 0.075f, 0.05f, 0.025f};
    manager->Shake();
    EXPECT_TRUE(manager->IsShaking());
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The first pass looks at the jump made inside Shake itself, so no frame may go by before
        // it.
        if (i > 0) Frame();
        EXPECT_NEAR(manager->PositionShakeMagnitude(), expected[i], 1e-6f);
        const Vector3 p = CameraTransform()->LocalPosition();
        EXPECT_LE(std::fabs(p.x), expected[i] + 1e-6f);
        EXPECT_LE(std::fabs(p.y), expected[i] + 1e-6f);
        EXPECT_EQ(p.z, 0.0f);  // the z weight is 0
        EXPECT_TRUE(CameraTransform()->LocalRotation() == Quaternion::Identity());
        // A single jump may land on zero; movement is required only of the four together.
        moved = moved || p != Vector3::Zero();
    }
    EXPECT_TRUE(moved);
    Frame();  // time is up: the last jump stays one more frame
    EXPECT_TRUE(manager->IsShaking());
    EXPECT_LE(manager->TimeLeft(), 0.0f);
    Frame();
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
}

TEST_F(CameraShakeTest, ASecondRequestNeitherRestartsNorLengthens) {
    manager->Shake();
    Frame();
    manager->Shake();
    EXPECT_NEAR(manager->TimeLeft(), 0.375f, 1e-6f);
    // One frame before the second request and four after it make the five of an unbroken shake; a
    // restart at that request would still be running here.
    Frame(4);
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
}

TEST_F(CameraShakeTest, AStrengthOverrideGrowsTheRunningShakeAndStays) {
    manager->Shake();
    Frame();
    manager->Shake(0.3f);
    EXPECT_EQ(manager->ShakeData.PositionMagnitude, 0.3f);
    Frame();  // 0.25 s left of 0.5
    // The new strength applies to the time already counted down: 0.3 * 0.25 / 0.5 = 0.15.
    EXPECT_NEAR(manager->PositionShakeMagnitude(), 0.15f, 1e-6f);
    Frame(3);
    ExpectAtRest();
    // No argument this time, so the full 0.3 at the start shows that the override was stored in
    // ShakeData.
    manager->Shake();
    EXPECT_NEAR(manager->PositionShakeMagnitude(), 0.3f, 1e-6f);
}

TEST_F(CameraShakeTest, AStrengthThatIsNoNumberIsRefusedAndTheShakeUsesTheStoredOne) {
    fl::LogCapture log;
    for (float broken : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // The NaN request starts the shake and the infinity request meets it already running; both
        // must log an error and leave the stored 0.1 alone.
        manager->Shake(broken);
        EXPECT_EQ(manager->ShakeData.PositionMagnitude, 0.1f);
    }
    EXPECT_EQ(log.CountContaining(fl::LogLevel::Error, "is not a finite number"), 2);
    EXPECT_NEAR(manager->PositionShakeMagnitude(), 0.1f, 1e-6f);
    EXPECT_TRUE(CameraTransform()->LocalPosition().IsFinite());
}

TEST_F(CameraShakeTest, ZeroDurationOnlyResetsTheCameraOneFrameAfterTheStart) {
    CameraTransform()->SetLocalPosition({1, 1, 1});
    manager->ShakeData.Durration = 0;
    manager->Shake();
    ExpectAtRest();  // the reset at the start
    EXPECT_TRUE(manager->IsShaking());
    Frame();
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
}

TEST_F(CameraShakeTest, NotAllowedStartsNothingAndSwitchingOffEndsTheJitter) {
    // A pose away from rest tells an untouched camera from one that was reset.
    CameraTransform()->SetLocalPosition({1, 2, 3});
    manager->IsShakeAllowed = false;
    manager->Shake(0.2f);
    EXPECT_FALSE(manager->IsShaking());
    EXPECT_EQ(CameraTransform()->LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(manager->ShakeData.PositionMagnitude, 0.2f);  // the override is kept all the same

    manager->IsShakeAllowed = true;
    manager->Shake();
    Frame();
    const Vector3 lastJump = CameraTransform()->LocalPosition();
    manager->IsShakeAllowed = false;
    // Switching off is noticed only at the next step: that frame leaves the last jump standing,
    // and the one after it resets the camera.
    Frame();  // no jump at the next step
    EXPECT_EQ(CameraTransform()->LocalPosition(), lastJump);
    EXPECT_TRUE(manager->IsShaking());
    Frame();
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
}

TEST_F(CameraShakeTest, NothingToJitterStillRunsTheFullDuration) {
    manager->ShakeData.ShakePosition = false;
    CameraTransform()->SetLocalPosition({0, 0, 4});
    manager->Shake();
    ExpectAtRest();
    // Four frames use up the 0.5 s, and the shake still counts as running until the fifth.
    Frame(4);
    EXPECT_TRUE(manager->IsShaking());
    ExpectAtRest();
    Frame();
    EXPECT_FALSE(manager->IsShaking());
}

TEST_F(CameraShakeTest, RotationShakeTurnsWithinItsAnglesAndComesBackToZero) {
    manager->ShakeData.ShakePosition = false;
    manager->ShakeData.ShakeRotation = true;
    manager->Shake();
    const Quaternion first = CameraTransform()->LocalRotation();
    EXPECT_FALSE(first == Quaternion::Identity());
    // Each of the three axes turns by at most 5 degrees, and combined turns cannot exceed their
    // sum, 15.
    EXPECT_LE(Quaternion::Angle(first, Quaternion::Identity()), 3 * 5.0f);
    EXPECT_NEAR(manager->RotationShakeMagnitude(), 5.0f, 1e-5f);
    Frame();
    // 5 * 0.375 / 0.5 = 3.75: rotation fades by the same remaining fraction as position.
    EXPECT_NEAR(manager->RotationShakeMagnitude(), 3.75f, 1e-5f);
    EXPECT_EQ(CameraTransform()->LocalPosition(), Vector3::Zero());
    Frame(4);
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
}

TEST_F(CameraShakeTest, RequestsDuringTheDelayOnlyChangeTheStrength) {
    // Two frames of 0.125 s.
    manager->ShakeData.Delay = 0.25f;
    manager->Shake();
    EXPECT_TRUE(manager->IsShaking());
    EXPECT_EQ(CameraTransform()->LocalPosition(), Vector3::Zero());
    manager->Shake(0.4f);
    Frame();
    EXPECT_EQ(CameraTransform()->LocalPosition(), Vector3::Zero());
    Frame();  // the delay is over: jitter at full override strength, then the first step of the fade
    EXPECT_NE(CameraTransform()->LocalPosition(), Vector3::Zero());
    // The step has already left 0.375 s of 0.5, so 0.4 * 0.75 = 0.3.
    EXPECT_NEAR(manager->PositionShakeMagnitude(), 0.3f, 1e-6f);
    // Four frames finish the shake from here; the fifth finds the camera already at rest.
    Frame(5);
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
}

TEST_F(CameraShakeTest, AShakeCutShortByDeactivationLeavesTheCameraAtRestAndReady) {
    manager->Shake();
    Frame();
    m_Rig->SetActive(false);
    // No frame passes after the deactivation, so the reset has to happen within it.
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
    m_Rig->SetActive(true);
    manager->Shake();
    EXPECT_TRUE(manager->IsShaking());
    // Only the component switched off: the shake runs on to its end, as routines do.
    manager->SetEnabled(false);
    Frame(5);
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
}

TEST_F(CameraShakeTest, ARecordOtherThanItsOwnIsCopiedWhenTheShakeStarts) {
    std::vector<CameraShakeData> others(1);
    others[0].Durration = 0.25f;
    others[0].PositionMagnitude = 1.0f;
    manager->DoShakeCoroutine(others[0]);
    EXPECT_NEAR(manager->PositionShakeMagnitude(), 1.0f, 1e-6f);
    others.clear();  // gone while the shake runs
    Frame();
    // The copied duration counts here: 0.125 s left of 0.25 halves the strength of 1. Two more
    // frames use up the time and reset the camera.
    EXPECT_NEAR(manager->PositionShakeMagnitude(), 0.5f, 1e-6f);
    Frame(2);
    EXPECT_FALSE(manager->IsShaking());
    ExpectAtRest();
}

}  // namespace
