#pragma once
// A camera rig (holder > rotator > hand > zoom > camera) under a CameraManager, its placement asset made
// in code, and optionally a game manager with code-built level templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/camera/CameraManager.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"

namespace camera::test {

inline CameraData ByCamera(CameraStates i_State, fl::Vector3 i_Position, fl::Vector3 i_Rotation, float i_Seconds = 0.5f) {
    CameraData d;
    d.StateType = StateType::CustomState;
    d.CameraState = i_State;
    d.Position = i_Position;
    d.Rotation = i_Rotation;
    d.TweenDuration = i_Seconds;
    return d;
}
inline CameraData ByGame(GameStates i_State, fl::Vector3 i_Position, fl::Vector3 i_Rotation, float i_Seconds = 0.5f) {
    CameraData d;
    d.StateType = StateType::GameState;
    d.GameState = i_State;
    d.Position = i_Position;
    d.Rotation = i_Rotation;
    d.TweenDuration = i_Seconds;
    return d;
}

class CameraTest : public flow::test::GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        // Other suites swap these calls for recorders and clear them afterwards.
        CameraManager::InstallGameCalls();
        fl::Random::InitState(1234);
    }

    // The rig with a placement asset holding `entries`; enabled at once unless `activate` is false.
    CameraManager* Build(std::vector<CameraData> entries = {}, bool activate = true) {
        m_Rig = Make("CameraRig");
        m_Rig->SetActive(false);
        holder = Child(m_Rig->GetTransform(), "Holder");
        rotator = Child(holder, "Rotator");
        hand = Child(rotator, "Hand");
        zoom = Child(hand, "Zoom");
        fl::Transform* cam = Child(zoom, "Camera");
        camera = cam->GetSceneObject()->AddComponent<fl::Camera>();
        auto asset = std::make_unique<CameraDatas>();
        asset->CameraPositions = std::move(entries);
        datas = static_cast<CameraDatas*>(fl::AssetDatabase::Add(std::move(asset)));
        manager = m_Rig->AddComponent<CameraManager>();
        manager->CameraDatas = datas;
        manager->GameCamera = camera;
        manager->SetParts(holder, rotator, hand, zoom);
        if (activate) m_Rig->SetActive(true);
        return manager;
    }
    void Activate() { m_Rig->SetActive(true); }

    // A game manager over `levels` empty level templates; it wakes, loads level 0 and enters Idle.
    GameManager* StartGame(int levels = 2) {
        std::vector<fl::Ref<Level>> list;
        for (int i = 0; i < levels; ++i) {
            fl::SceneObject* t =
                fl::Engine::Get().CreateObject("Level" + std::to_string(i), fl::Engine::Get().TemplateScene());
            list.emplace_back(t->AddComponent<Level>());
        }
        fl::SceneObject* o = Make("GameManager");
        o->SetActive(false);
        auto* gm = o->AddComponent<GameManager>();
        gm->Levels = list;
        o->SetActive(true);
        return gm;
    }

    static fl::Transform* Child(fl::Transform* parent, const std::string& name) {
        fl::SceneObject* o = Make(name);
        o->GetTransform()->SetParent(parent, false);
        return o->GetTransform();
    }
    fl::Transform* CameraTransform() const { return camera->GetTransform(); }

    // Seconds that cover any placement tween of these tests, in 0.02 s frames.
    static void Settle(float seconds = 1.2f) { Step(static_cast<int>(seconds / 0.02f) + 2); }

    fl::SceneObject* m_Rig = nullptr;
    CameraManager* manager = nullptr;
    CameraDatas* datas = nullptr;
    fl::Transform* holder = nullptr;
    fl::Transform* rotator = nullptr;
    fl::Transform* hand = nullptr;
    fl::Transform* zoom = nullptr;
    fl::Camera* camera = nullptr;
};

}  // namespace camera::test
