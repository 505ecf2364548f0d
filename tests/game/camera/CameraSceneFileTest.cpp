/*
 * Writes a camera data asset and a scene file into a scratch folder, loads the scene through the
 * engine, and checks that the camera manager in it is wired and configured by what was read. The
 * fixture points the asset database at that folder, so the asset has to be on disk before the
 * scene that refers to it is loaded. The checks go from plain fields to the settled pose of the
 * rig and end with one complete shake.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/SceneFile.h"
#include "game/camera/CameraFixture.h"

namespace {

using camera::test::CameraTest;
using fl::Vector3;

// The rig as a scene file lays it out, with its placements in a data asset.
class CameraSceneFileTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // The root is shared by the whole process, so the previous value is kept for TearDown to
        // put back.
        m_OldRoot = fl::AssetDatabase::Root();
        fl::AssetDatabase::SetRoot(m_Dir.Path());
    }
    void TearDown() override {
        fl::AssetDatabase::SetRoot(m_OldRoot);
        CameraTest::TearDown();
    }
    void Write(const std::string& path, std::string_view text) {
        // The asset sits in a subfolder that a fresh scratch folder lacks; for a bare file name
        // the parent is the scratch folder itself, which exists already.
        std::filesystem::create_directories(std::filesystem::path(m_Dir.File(path)).parent_path());
        fl::test::TempDir::WriteBytes(m_Dir.File(path), text);
    }
    fl::test::TempDir m_Dir;
    std::string m_OldRoot;
};

TEST_F(CameraSceneFileTest, ALoadedRigTakesTheAssetsPlacementsAndShakeSettings) {
    Write("camera/CameraDatas.asset.json", R"({"type": "CameraDatas", "fields": {"CameraPositions": [
        {"StateType": 1, "CameraState": 0, "Position": {"x": 0, "y": 4, "z": -6}, "Rotation": {"x": 20, "y": 0, "z": 0},
         "TweenDuration": 0.2},
        {"StateType": 0, "GameState": 1, "Position": {"x": 0, "y": 3, "z": -4}, "Rotation": {"x": 30, "y": 0, "z": 0}}]}})");
    Write("Game.scene.json", R"({"objects": [
      {"name": "CameraManager", "components": [
        {"type": "CameraManager", "fields": {
          "CameraDatas": {"asset": "camera/CameraDatas.asset.json"},
          "GameCamera": {"ref": 6}, "m_Holder": {"ref": 2}, "m_Rotator": {"ref": 3}, "m_Hand": {"ref": 4},
          "m_Zoom": {"ref": 5}, "m_Smoothness": 4, "LevelZoomCoeffiecient": 1.5,
          "ShakeData": {"Durration": 0.3, "PositionMagnitude": 0.2, "ShakeRotation": true,
                        "PositionAxis": {"x": 1, "y": 0, "z": 0},
                        "EaseCurve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 0.5}]}}}}],
       "children": [{"id": 2, "name": "Holder", "children": [{"id": 3, "name": "Rotator", "children": [
         {"id": 4, "name": "Hand", "children": [{"id": 5, "name": "Zoom", "children": [
           {"id": 6, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]}]}]}]}]}]})");
    fl::Scene* scene = fl::Engine::Get().CreateScene("Game.scene.json");
    fl::Engine::Get().SetActiveScene(scene);
    ASSERT_TRUE(fl::SceneFile::LoadInto("Game.scene.json", scene));

    CameraManager* loaded = CameraManager::Instance();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->CameraPositions.size(), 2u);  // refreshed from the asset once the fields were read
    // The second placement leaves out TweenDuration, so it must keep the default of 1.
    EXPECT_EQ(loaded->CameraPositions[1].TweenDuration, 1.0f);
    EXPECT_EQ(loaded->Smoothness(), 4.0f);
    EXPECT_EQ(loaded->LevelZoomCoeffiecient, 1.5f);
    EXPECT_EQ(loaded->GameCamera.Get(), fl::Camera::Main());
    // ShakeRotation is set by the scene; ShakePosition is absent there and has to keep its default
    // of true.
    EXPECT_TRUE(loaded->ShakeData.ShakeRotation && loaded->ShakeData.ShakePosition);
    EXPECT_EQ(loaded->ShakeData.EaseCurve.Evaluate(1), 0.5f);

    Settle();
    fl::Transform* hand = fl::Engine::Get().Find("CameraManager/Holder/Rotator/Hand")->GetTransform();
    EXPECT_EQ(hand->LocalPosition(), Vector3(0, 4, -6));

    loaded->Shake();
    // The scene's 0.2 times the curve's 0.5 at time 1 gives 0.1: a shake starts at the curve's
    // right end.
    EXPECT_NEAR(loaded->PositionShakeMagnitude(), 0.1f, 1e-6f);  // half the curve at its start
    fl::Transform* cam = loaded->GameCamera->GetTransform();
    // PositionAxis weights x only, so the jump just made may not move the camera in y.
    EXPECT_EQ(cam->LocalPosition().y, 0.0f);
    Settle(0.5f);
    EXPECT_EQ(cam->LocalPosition(), Vector3::Zero());
    EXPECT_EQ(cam->LocalEulerAngles(), Vector3::Zero());
}

}  // namespace
