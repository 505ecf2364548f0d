/*
 * Exercises the follow motion of the camera manager: on each physics step the holder moves toward
 * Target and turns toward one fixed rotation, both by the share smoothness times step length.
 * SetUp leaves the holder at the origin and the target at (10, 0, 20); a test then sets a
 * smoothness, calls Step and reads the holder. The game manager's won state stops this motion,
 * while the placement tweens, which move the hand below the holder, run on.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "game/camera/CameraFixture.h"

namespace {

using camera::test::ByCamera;
using camera::test::CameraTest;
using fl::Quaternion;
using fl::Vector3;

class CameraFollowTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        Build();  // before the game: its first load would otherwise make a manager of its own
        StartGame();
        target = Make("Target")->GetTransform();
        target->SetPosition({10, 0, 20});
        target->SetRotation(Quaternion::Euler(0, 120, 0));  // never followed
        manager->Target = target;
    }
    fl::Transform* target = nullptr;
};

const Quaternion kSettled = Quaternion::LookRotation({1, 1, 1}, Vector3::Up());

TEST_F(CameraFollowTest, EachPhysicsStepClosesTheGapByRateTimesStep) {
    manager->SetSmoothness(5);  // 5 * 0.02 = 0.1 of the gap per step
    Step();
    EXPECT_NEAR(holder->Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(holder->Position().z, 2.0f, 1e-5f);
    EXPECT_TRUE(holder->Rotation() == Quaternion::Lerp(Quaternion::Identity(), kSettled, 0.1f));
    Step();
    EXPECT_NEAR(holder->Position().x, 1.9f, 1e-5f);  // 1 + 9 * 0.1
    // After 302 steps 0.9^302 of the gap is left, about 1e-14, so the tolerances below cover float
    // rounding alone.
    Step(300);
    EXPECT_NEAR(Vector3::Distance(holder->Position(), target->Position()), 0.0f, 1e-4f);
    EXPECT_LT(Quaternion::Angle(holder->Rotation(), kSettled), 0.01f);
    // The fixed rotation looks down along (1, 1, 1): about (-35.3, 45, 0).
    const Vector3 e = holder->Rotation().EulerAngles();
    // EulerAngles gives angles from 0 to 360, so -35.26 reads as 324.74.
    EXPECT_NEAR(e.x, 360.0f - 35.26f, 0.01f);
    EXPECT_NEAR(e.y, 45.0f, 0.01f);
}

TEST_F(CameraFollowTest, AFactorOfOneOrMoreJumpsOntoTargetAndFixedRotation) {
    // 50 * 0.02 is exactly 1 and 80 * 0.02 is 1.6; the larger factor must be cut to 1, or the
    // holder would overshoot by 0.6 of the gap.
    for (float rate : {50.0f, 80.0f}) {
        holder->SetPositionAndRotation({-3, 1, 2}, Quaternion::Euler(0, -90, 0));
        manager->SetSmoothness(rate);
        Step();
        EXPECT_EQ(holder->Position(), target->Position());
        EXPECT_TRUE(holder->Rotation() == kSettled);
    }
}

TEST_F(CameraFollowTest, StandsStillWhenWonWithoutTargetOrWithABrokenRate) {
    manager->SetSmoothness(5);
    GameManager::Instance()->LevelCompleted();
    Step(10);
    EXPECT_EQ(holder->Position(), Vector3::Zero());
    // Leaves the won state, so that the missing target is the one reason left to stand still.
    GameManager::Instance()->StartLevel();
    manager->Target = nullptr;
    Step(10);
    EXPECT_EQ(holder->Position(), Vector3::Zero());
    manager->Target = target;
    // The holder is still at the origin in each round; a NaN that got into its position would fail
    // the comparison too.
    for (float broken : {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN()}) {
        manager->SetSmoothness(broken);
        Step(3);
        EXPECT_EQ(holder->Position(), Vector3::Zero());
    }
}

TEST_F(CameraFollowTest, WonLevelFreezesTheHolderWhileTheWinPlacementStillTweens) {
    datas->CameraPositions = {ByCamera(CameraStates::WinLevel, {1, 6, -6}, {40, 0, 0}, 0.3f)};
    manager->SetEnabled(false);
    manager->SetEnabled(true);  // takes the asset's list again
    manager->SetSmoothness(5);
    Step(5);
    const Vector3 stoppedAt = holder->Position();
    GameManager::Instance()->LevelCompleted();
    Settle();
    EXPECT_EQ(holder->Position(), stoppedAt);
    EXPECT_EQ(hand->LocalPosition(), Vector3(1, 6, -6));
}

TEST_F(CameraFollowTest, WithoutGameManagerItFollowsAndSaysSoOnce) {
    fl::Destroy(GameManager::Instance()->CurrentLevel->GetSceneObject());  // levels ask for it too
    fl::Destroy(GameManager::Instance()->GetSceneObject());
    Step();
    fl::LogCapture log;
    manager->SetSmoothness(5);
    holder->SetPosition(Vector3::Zero());
    Step(20);
    // Twenty steps of 0.1 close 1 - 0.9^20 of the gap, about 0.88, so x is near 8.8.
    EXPECT_GT(holder->Position().x, 5.0f);
    EXPECT_EQ(log.Count(fl::LogLevel::Error, "GameManager is NULL"), 1);
    StartGame();  // one turns up again: the won state stops the holder as before
    GameManager::Instance()->LevelCompleted();
    const Vector3 at = holder->Position();
    Step(5);
    EXPECT_EQ(holder->Position(), at);
}

}  // namespace
