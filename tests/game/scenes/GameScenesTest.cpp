// The build's own scene files, played the way a player would: start-up scene, the Play button, a
// path drawn for every plane of the first level, the win, then Next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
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

namespace {

using fl::Vector2;
using fl::Vector3;

class GameScenesTest : public flow::test::GameCoreTest {
protected:
    static fl::Vector2 Pixel(const Vector3& world) {
        const Vector3 s = fl::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Presses and releases the centre of the named UI element.
    void Tap(const std::string& path) {
        fl::SceneObject* o = fl::Engine::Get().Find(path);
        ASSERT_NE(o, nullptr) << path;
        auto* rect = o->GetComponent<fl::RectTransform>();
        ASSERT_NE(rect, nullptr) << path;
        Vector3 c[4];
        rect->GetWorldCorners(c);
        const Vector2 centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        fl::InputFeed::PointerDown(centre);
        Step();
        fl::InputFeed::PointerUp(centre);
        Step();
    }
    // Drags from the plane along ground points (x, z), a quarter unit per frame.
    void Draw(RaycastLineDrawer& plane, const std::vector<std::pair<float, float>>& route) {
        Vector3 at = plane.GetTransform()->Position();
        fl::InputFeed::PointerDown(Pixel(at));
        Step();
        at.y = 0;
        for (auto [x, z] : route) {
            const Vector3 to(x, 0, z);
            const int steps = std::max(1, static_cast<int>(Vector3::Distance(at, to) / 0.25f));
            for (int i = 1; i <= steps; ++i) {
                fl::InputFeed::PointerMove(Pixel(Vector3::Lerp(at, to, static_cast<float>(i) / steps)));
                Step();
            }
            at = to;
        }
        fl::InputFeed::PointerUp(Pixel(at));
        Step();
    }
};

TEST_F(GameScenesTest, StartUpLoadsTheGameAndTheFirstLevelIsPlayedWonAndFollowed) {
    fl::LogCapture log;
    fl::SceneManager::LoadScene(0);
    Step(3);
    ASSERT_NE(GameManager::Instance(), nullptr) << "the start-up scene did not reach the game scene";
    GameManager& game = *GameManager::Instance();
    ASSERT_NE(fl::Camera::Main(), nullptr);
    ASSERT_TRUE(game.CurrentLevel);
    EXPECT_EQ(game.GameState(), GameStates::Idle);

    Tap("Canvas/StartScreen/Play");
    EXPECT_EQ(game.GameState(), GameStates::Playing);

    Level& level = *game.CurrentLevel.Get();
    ASSERT_EQ(level.Planes.size(), 1u) << "the first level teaches with one plane";
    Draw(*level.Planes[0], {{0, 6}});
    for (int frame = 0; frame < 3000 && game.GameState() == GameStates::Playing; ++frame) Step();
    EXPECT_EQ(game.GameState(), GameStates::GameComplete);
    EXPECT_EQ(StorageManager::Instance()->CurrentLevel(), 1);

    Step(60);  // the win screen opens after its delay
    Tap("Canvas/WinScreen/Next");
    ASSERT_TRUE(game.CurrentLevel);
    EXPECT_NE(game.CurrentLevel.Get(), &level);
    EXPECT_EQ(game.CurrentLevel->Planes.size(), 2u) << "the second level has two planes";
    EXPECT_EQ(game.GameState(), GameStates::Playing);

    for (const auto& e : log.Entries())
        EXPECT_NE(e.level, fl::LogLevel::Error) << e.text;
}

TEST_F(GameScenesTest, CrossingPathsCrashTheLevelAndTryAgainReplaysIt) {
    fl::Prefs::SetInt("CurrentLevel", 5);  // the first level whose planes swap sides
    fl::SceneManager::LoadScene(0);
    Step(3);
    ASSERT_NE(GameManager::Instance(), nullptr);
    GameManager& game = *GameManager::Instance();
    Tap("Canvas/StartScreen/Play");
    Level& level = *game.CurrentLevel.Get();
    ASSERT_EQ(level.Planes.size(), 2u);
    // Each plane straight to its runway on the other side: the two meet in the middle.
    Draw(*level.Planes[0], {{3.5f, 7}});
    Draw(*level.Planes[1], {{-3.5f, 7}});
    for (int frame = 0; frame < 1500 && game.GameState() == GameStates::Playing; ++frame) Step();
    EXPECT_EQ(game.GameState(), GameStates::GameOver);
    EXPECT_EQ(StorageManager::Instance()->CurrentLevel(), 5);

    Step(80);  // the lose screen opens after its delay
    fl::SceneObject* lose = fl::Engine::Get().Find("Canvas/LoseScreen");
    ASSERT_NE(lose, nullptr);
    EXPECT_TRUE(lose->ActiveSelf());
    Tap("Canvas/LoseScreen/Retry");
    EXPECT_EQ(game.GameState(), GameStates::Playing);
    ASSERT_TRUE(game.CurrentLevel);
    EXPECT_EQ(game.CurrentLevel->Planes.size(), 2u) << "the same level again";
    EXPECT_FALSE(lose->ActiveSelf());
}

}  // namespace
