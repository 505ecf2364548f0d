// A crash opens the parachute each plane keeps ready from the level load, instead of copying its
// template inside the crash frame: the flight adds no object to the level, and each crashed plane
// has its parachute open above it.
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/levels/LevelSceneFixture.h"

namespace {

using levels::test::LevelSceneTest;

class CrashParachuteTest : public LevelSceneTest {};

int ActiveChildren(const fl::Transform& t) {
    int n = 0;
    for (int i = 0; i < t.ChildCount(); ++i) n += t.GetChild(i)->GetSceneObject()->ActiveSelf() ? 1 : 0;
    return n;
}

TEST_F(CrashParachuteTest, ACrashOpensTheReadyParachuteAndCopiesNothing) {
    GameManager& game = LoadGame(5);  // the planes swap sides and meet in the middle
    Play();
    ASSERT_EQ(game.GameState(), GameStates::Playing);
    Level& level = *game.CurrentLevel.Get();
    ASSERT_EQ(level.Planes.size(), 2u);
    fl::Transform* holder = level.Planes[0]->GetTransform()->Parent();
    ASSERT_NE(holder, nullptr);
    const int children = holder->ChildCount();
    const int active = ActiveChildren(*holder);
    Draw(*level.Planes[0], {{3.5f, 7.0f}});
    Draw(*level.Planes[1], {{-3.5f, 7.0f}});
    PlayUntilDecided(game, 30);
    ASSERT_EQ(game.GameState(), GameStates::GameOver);
    int crashed = 0;
    for (auto& plane : level.Planes) crashed += plane->IsDead() ? 1 : 0;
    ASSERT_GT(crashed, 0);
    EXPECT_EQ(holder->ChildCount(), children) << "the crash copied objects into the level";
    EXPECT_EQ(ActiveChildren(*holder), active + crashed) << "one parachute opens per crashed plane";
}

}  // namespace
