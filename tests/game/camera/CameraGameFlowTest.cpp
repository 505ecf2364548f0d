#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "game/camera/CameraFixture.h"
#include "game/gameplay/PlaneCalls.h"

namespace {

using camera::test::ByCamera;
using camera::test::CameraTest;
using fl::Quaternion;
using fl::Vector3;

// The game manager's own calls reach the camera manager: each step of the level cycle sets its camera
// state, and the placement of that state is where the camera ends.
TEST_F(CameraTest, TheLevelCycleSetsTheCameraStates) {
    Build({ByCamera(CameraStates::Idle, {0, 4, -6}, {20, 0, 0}, 0.2f), ByCamera(CameraStates::Start, {0, 3, -4}, {30, 0, 0}, 0.2f),
           ByCamera(CameraStates::WinLevel, {1, 6, -8}, {45, 0, 0}, 0.2f),
           ByCamera(CameraStates::FailLevel, {-1, 2, -3}, {10, 0, 0}, 0.2f)});
    GameManager* game = StartGame();
    EXPECT_EQ(manager->CameraState(), CameraStates::Idle);
    struct Row {
        const char* what;
        void (GameManager::*call)();
        CameraStates state;
        Vector3 position;
    };
    const Row rows[] = {
        {"start", &GameManager::StartLevel, CameraStates::Start, {0, 3, -4}},
        {"win", &GameManager::LevelCompleted, CameraStates::WinLevel, {1, 6, -8}},
        {"next level: starts at once", &GameManager::LoadLevel, CameraStates::Start, {0, 3, -4}},
        {"fail", &GameManager::LevelFailed, CameraStates::FailLevel, {-1, 2, -3}},
        {"retry: straight back to Start", &GameManager::Retry, CameraStates::Start, {0, 3, -4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        (game->*row.call)();
        EXPECT_EQ(manager->CameraState(), row.state);
        Settle(0.3f);
        EXPECT_EQ(hand->LocalPosition(), row.position);
    }
}

TEST_F(CameraTest, APlaneCrashShakesTheCamera) {
    Build();
    PlaneCalls::Shake(0);
    EXPECT_TRUE(manager->IsShaking());
    EXPECT_EQ(manager->ShakeData.PositionMagnitude, 0.1f);
    Step(20);
    EXPECT_FALSE(manager->IsShaking());
    EXPECT_EQ(CameraTransform()->LocalPosition(), Vector3::Zero());
    PlaneCalls::Shake(0.25f);
    EXPECT_EQ(manager->ShakeData.PositionMagnitude, 0.25f);
}

TEST_F(CameraTest, WithoutACameraManagerTheFirstCallMakesOne) {
    // No rig in the scene: the accessor creates the manager, which has nothing to move and says nothing.
    fl::LogCapture log;
    GameManager* game = StartGame();
    game->StartLevel();
    ASSERT_FALSE(CameraManager::IsInstanceNull());
    EXPECT_EQ(CameraManager::Instance()->CameraState(), CameraStates::Start);
    PlaneCalls::Shake(0);
    Step(20);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 0);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Warning), 0);
}

}  // namespace
