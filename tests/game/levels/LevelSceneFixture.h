#pragma once
// The build's game scene with a chosen stored level, played through the real input: taps on UI
// elements, key presses, and paths dragged over the ground under the scene's own camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/SceneInput.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/RaycastLineDrawer.h"

namespace levels::test {

using Route = std::vector<std::pair<float, float>>;

// The play order the game reads, straight from the asset file (usable before any engine exists).
inline std::vector<std::string> LevelPaths() {
    nlohmann::json j;
    std::string error;
    std::vector<std::string> out;
    if (!fl::AssetDatabase::ReadJsonFile(std::string(FL_SOURCE_DIR) + "/assets/levels/LevelSetter.asset.json", j, error)) return out;
    for (const auto& p : j["fields"]["Levels"]) out.push_back(p.get<std::string>());
    return out;
}

// "levels/07-rock-garden.prefab.json" -> "07-rock-garden"
inline std::string StemOf(const std::string& prefabPath) {
    std::string name = prefabPath.substr(prefabPath.rfind('/') + 1);
    return name.substr(0, name.find('.'));
}

class LevelSceneTest : public flow::test::GameCoreTest {
protected:
    // The game scene as the player meets it, on the level with this index of the play order.
    GameManager& LoadGame(int storedLevel) {
        // Straight into the store: a storage manager made now would be destroyed by the scene load.
        fl::Prefs::SetInt("CurrentLevel", storedLevel);
        fl::SceneManager::LoadScene(1);
        Step(3);
        GameManager* game = GameManager::Instance();
        EXPECT_NE(game, nullptr) << "the game scene has no game manager";
        return *game;
    }
    // Play, then the frames the camera needs to settle on the board.
    void Play() {
        Tap("Canvas/SafeArea/StartScreen/Play");
        Step(80);
    }

    static fl::Vector2 Pixel(const fl::Vector3& world) {
        return fl::test::ScreenPixel(world);
    }
    void Tap(const std::string& path) {
        fl::Vector2 centre;
        ASSERT_TRUE(fl::test::UiCentre(path, centre));
        fl::InputFeed::PointerDown(centre);
        Step();
        fl::InputFeed::PointerUp(centre);
        Step();
    }
    void PressKey(fl::KeyCode key) {
        fl::InputFeed::KeyDown(key);
        Step();
        fl::InputFeed::KeyUp(key);
        Step();
    }
    // Drags from the plane along ground points (x, z), a quarter unit per frame.
    void Draw(RaycastLineDrawer& plane, const Route& route) {
        // The touch lands on the plane itself, as a finger on the picture of it would.
        fl::Vector3 at = plane.GetTransform()->Position();
        fl::InputFeed::PointerDown(Pixel(at));
        Step();
        at.y = 0;
        for (auto [x, z] : route) {
            const fl::Vector3 to(x, 0, z);
            const int steps = std::max(1, static_cast<int>(fl::Vector3::Distance(at, to) / 0.25f));
            for (int i = 1; i <= steps; ++i) {
                fl::InputFeed::PointerMove(Pixel(fl::Vector3::Lerp(at, to, static_cast<float>(i) / static_cast<float>(steps))));
                Step();
            }
            at = to;
        }
        fl::InputFeed::PointerUp(Pixel(at));
        Step();
    }
    // Frames of 0.02 s until the level is won or lost; the game seconds it took (or the cap).
    float PlayUntilDecided(GameManager& game, float capSeconds) {
        int frames = 0;
        const int cap = static_cast<int>(capSeconds / kFrame);
        while (frames < cap && game.GameState() == GameStates::Playing) {
            Step(1, kFrame);
            ++frames;
        }
        return static_cast<float>(frames) * kFrame;
    }
    static constexpr float kFrame = 0.02f;
};

}  // namespace levels::test
