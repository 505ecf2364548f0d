// The build's own scene files, played the way a player would: start-up scene, the Play button, a
// path drawn for every plane of the first level, the win, then Next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SceneInput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/camera/CameraManager.h"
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
    // Frames of the fixture's frame time (0.02 s: one physics step each, unless a test picks another).
    void Frames(int n = 1) const { Step(n, m_FrameTime); }
    static fl::Vector2 Pixel(const Vector3& world) {
        return fl::test::ScreenPixel(world);
    }
    // Presses and releases the centre of the named UI element.
    void Tap(const std::string& path) {
        fl::Vector2 centre;
        ASSERT_TRUE(fl::test::UiCentre(path, centre));
        fl::InputFeed::PointerDown(centre);
        Frames();
        fl::InputFeed::PointerUp(centre);
        Frames();
    }
    // Drags from the plane along ground points (x, z), a quarter unit per frame.
    void Draw(RaycastLineDrawer& plane, const std::vector<std::pair<float, float>>& route) {
        Vector3 at = plane.GetTransform()->Position();
        fl::InputFeed::PointerDown(Pixel(at));
        Frames();
        for (auto [x, z] : route) {
            const Vector3 to(x, 0, z);
            const int steps = std::max(1, static_cast<int>(Vector3::Distance(at, to) / 0.25f));
            for (int i = 1; i <= steps; ++i) {
                fl::InputFeed::PointerMove(Pixel(Vector3::Lerp(at, to, static_cast<float>(i) / steps)));
                Frames();
            }
            at = to;
        }
        fl::InputFeed::PointerUp(Pixel(at));
        Frames();
    }
    // Presses and releases the ground under each plane of the level: every plane gets a path of one
    // point, which ends short of its finish line.
    void TapEveryPlane(Level& level) {
        for (const auto& plane : level.Planes) {
            ASSERT_TRUE(plane);
            Vector3 at = plane->GetTransform()->Position();
            at.y = 0;
            fl::InputFeed::PointerDown(Pixel(at));
            Frames();
            fl::InputFeed::PointerUp(Pixel(at));
            Frames();
        }
    }
    // The text a label shows, without its markup.
    static std::string Title(const std::string& path) {
        fl::SceneObject* o = fl::Engine::Get().Find(path);
        auto* label = o ? o->GetComponent<fl::RichTextLabel>() : nullptr;
        return label ? std::string(label->DisplayText()) : "(no label at " + path + ")";
    }
    // Runs frames while the game stays in `state`, for at most `limit` frames.
    void FramesWhile(GameStates state, int limit) const {
        for (int frame = 0; frame < limit && GameManager::Instance()->GameState() == state; ++frame) Frames();
    }

    float m_FrameTime = 0.02f;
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

    Tap("Canvas/SafeArea/StartScreen/Play");
    EXPECT_EQ(game.GameState(), GameStates::Playing);

    Level& level = *game.CurrentLevel.Get();
    ASSERT_EQ(level.Planes.size(), 1u) << "the first level teaches with one plane";
    Draw(*level.Planes[0], {{0, 6}});
    for (int frame = 0; frame < 3000 && game.GameState() == GameStates::Playing; ++frame) Step();
    EXPECT_EQ(game.GameState(), GameStates::GameComplete);
    EXPECT_EQ(StorageManager::Instance()->CurrentLevel(), 1);

    Step(60);  // the win screen opens after its delay
    Tap("Canvas/SafeArea/WinScreen/Next");
    ASSERT_TRUE(game.CurrentLevel);
    EXPECT_NE(game.CurrentLevel.Get(), &level);
    EXPECT_EQ(game.CurrentLevel->Planes.size(), 2u) << "the second level has two planes";
    EXPECT_EQ(game.GameState(), GameStates::Playing);
    // The planes of the level just won stand on its finish lines: the new ones must not meet them.
    Frames(30);
    EXPECT_EQ(game.GameState(), GameStates::Playing);
    for (const auto& plane : game.CurrentLevel->Planes) {
        ASSERT_TRUE(plane);
        EXPECT_FALSE(plane->IsDead()) << plane->GetSceneObject()->Name() << " crashed at its start";
    }

    for (const auto& e : log.Entries())
        EXPECT_NE(e.level, fl::LogLevel::Error) << e.text;
}

TEST_F(GameScenesTest, CrossingPathsCrashTheLevelAndTryAgainReplaysIt) {
    fl::Prefs::SetInt("CurrentLevel", 5);  // the first level whose planes swap sides
    fl::SceneManager::LoadScene(0);
    Step(3);
    ASSERT_NE(GameManager::Instance(), nullptr);
    GameManager& game = *GameManager::Instance();
    Tap("Canvas/SafeArea/StartScreen/Play");
    Level& level = *game.CurrentLevel.Get();
    ASSERT_EQ(level.Planes.size(), 2u);
    // Each plane straight to its runway on the other side: the two meet in the middle.
    Draw(*level.Planes[0], {{3.5f, 7}});
    Draw(*level.Planes[1], {{-3.5f, 7}});
    for (int frame = 0; frame < 1500 && game.GameState() == GameStates::Playing; ++frame) Step();
    EXPECT_EQ(game.GameState(), GameStates::GameOver);
    EXPECT_EQ(StorageManager::Instance()->CurrentLevel(), 5);
    // Failed by the crash, not by paths that end off the finish lines: both planes hit each other.
    for (const auto& plane : level.Planes) {
        ASSERT_TRUE(plane);
        EXPECT_TRUE(plane->IsDead()) << plane->GetSceneObject()->Name() << " did not crash";
        EXPECT_FALSE(plane->IsStopped) << "a crashed plane never counts as stopped";
    }

    // The crash shakes the camera, strongest at first, fading to nothing.
    CameraManager* cameras = CameraManager::Instance();
    ASSERT_NE(cameras, nullptr);
    EXPECT_TRUE(cameras->IsShaking());
    std::vector<float> strength;
    for (int frame = 0; frame < 100 && cameras->IsShaking(); ++frame) {
        strength.push_back(cameras->PositionShakeMagnitude());
        Step();
    }
    ASSERT_GE(strength.size(), 3u);
    EXPECT_GT(strength.front(), 0.5f * cameras->ShakeData.PositionMagnitude);
    for (size_t i = 1; i < strength.size(); ++i) EXPECT_LE(strength[i], strength[i - 1]) << "step " << i;
    EXPECT_LT(strength.back(), 0.25f * strength.front());

    Step(80);  // the lose screen opens after its delay
    fl::SceneObject* lose = fl::Engine::Get().Find("Canvas/SafeArea/LoseScreen");
    ASSERT_NE(lose, nullptr);
    EXPECT_TRUE(lose->ActiveSelf());
    EXPECT_EQ(Title("Canvas/SafeArea/LoseScreen/Title"), "Crash!");
    Tap("Canvas/SafeArea/LoseScreen/Retry");
    EXPECT_EQ(game.GameState(), GameStates::Playing);
    ASSERT_TRUE(game.CurrentLevel);
    EXPECT_EQ(game.CurrentLevel->Planes.size(), 2u) << "the same level again";
    EXPECT_FALSE(lose->ActiveSelf());
}

// At 60 frames a second the physics steps of 0.02 s fall in five frames out of six, so the click on
// Try again lands in a frame with or without a step depending on when it comes. Whatever the frame,
// the replayed copy must not meet the copy it replaces, and every further Try again plays as well.
TEST_F(GameScenesTest, TryAgainAfterShortPathsReplaysAPlayableLevelInEveryFramePhase) {
    m_FrameTime = 1.0f / 60.0f;
    for (int phase = 0; phase < 6; ++phase) {
        SCOPED_TRACE("click after " + std::to_string(phase) + " extra frames");
        Restart();
        fl::InputFeed::Clear();
        fl::SceneManager::LoadScene(0);
        Frames(3);
        ASSERT_NE(GameManager::Instance(), nullptr);
        GameManager& game = *GameManager::Instance();
        Tap("Canvas/SafeArea/StartScreen/Play");
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ASSERT_EQ(game.GameState(), GameStates::Playing);
            Level* played = game.CurrentLevel.Get();
            ASSERT_NE(played, nullptr);
            TapEveryPlane(*played);
            FramesWhile(GameStates::Playing, 600);
            ASSERT_EQ(game.GameState(), GameStates::GameOver) << "paths of one point end short of the finish lines";

            fl::SceneObject* lose = fl::Engine::Get().Find("Canvas/SafeArea/LoseScreen");
            for (int frame = 0; frame < 200 && !lose; ++frame) {
                Frames();
                lose = fl::Engine::Get().Find("Canvas/SafeArea/LoseScreen");
            }
            ASSERT_NE(lose, nullptr) << "the lose screen did not open";
            EXPECT_EQ(Title("Canvas/SafeArea/LoseScreen/Title"), "Missed the line!") << "nothing crashed";
            Frames(phase);
            Tap("Canvas/SafeArea/LoseScreen/Retry");
            ASSERT_TRUE(game.CurrentLevel);
            EXPECT_NE(game.CurrentLevel.Get(), played);
            Frames(30);
            EXPECT_EQ(game.GameState(), GameStates::Playing) << "the replayed level failed before it was touched";
            for (const auto& plane : game.CurrentLevel->Planes) {
                ASSERT_TRUE(plane);
                EXPECT_FALSE(plane->IsDead()) << plane->GetSceneObject()->Name() << " crashed at its start";
            }
        }
    }
}

// On a touch screen every finger presses for itself: a second finger on another plane takes the
// selection, and each plane hears the end of the touch that pressed it.
TEST_F(GameScenesTest, ASecondFingerOnAnotherPlaneTakesTheSelection) {
    fl::Prefs::SetInt("CurrentLevel", 1);  // the first level with two planes
    fl::SceneManager::LoadScene(0);
    Step(3);
    ASSERT_NE(GameManager::Instance(), nullptr);
    GameManager& game = *GameManager::Instance();
    game.StartLevel();
    Level& level = *game.CurrentLevel.Get();
    ASSERT_GE(level.Planes.size(), 2u);
    RaycastLineDrawer& first = *level.Planes[0];
    RaycastLineDrawer& second = *level.Planes[1];
    const Vector3 firstScale = first.GetTransform()->LocalScale();
    const Vector3 secondScale = second.GetTransform()->LocalScale();
    const auto ground = [](RaycastLineDrawer& plane) {
        Vector3 at = plane.GetTransform()->Position();
        at.y = 0;
        return Pixel(at);
    };

    fl::InputFeed::TouchBegin(0, ground(first));
    Step();
    EXPECT_EQ(level.CurrentPlane.Get(), &first);
    fl::InputFeed::TouchBegin(1, ground(second));
    Step();
    EXPECT_EQ(level.CurrentPlane.Get(), &second) << "the second finger took the selection";
    EXPECT_GT(second.GetTransform()->LocalScale().x, secondScale.x) << "the selected plane is shown larger";

    fl::InputFeed::TouchEnd(1, ground(second));
    Step();
    EXPECT_EQ(level.CurrentPlane.Get(), nullptr) << "the second finger's release completed its plane";
    EXPECT_EQ(second.GetTransform()->LocalScale(), secondScale);
    EXPECT_GT(first.GetTransform()->LocalScale().x, firstScale.x) << "the first plane waits for its own finger";

    fl::InputFeed::TouchEnd(0, ground(first));
    Step();
    EXPECT_EQ(first.GetTransform()->LocalScale(), firstScale);
    EXPECT_FALSE(first.IsLineDrawn) << "it lost the selection, so its path stays open";
}

}  // namespace
