#include <gtest/gtest.h>

#include "engine/ui/RichTextLabel.h"
#include "game/core/StorageManager.h"
#include "game/ui/GameScreen.h"
#include "game/ui/ScreenManager.h"
#include "game/ui/UIButton.h"
#include "game/ui/ScreensFixture.h"

namespace {

// A player's round: the in-play screen shows the level, a crash brings up the lost screen after its
// delay, and tapping its retry button starts the level again with the in-play screen back.
class LevelCycleScreensTest : public screens::test::ScreensTest {};

TEST_F(LevelCycleScreensTest, FailingAndRetryingThroughTheLostScreensButton) {
    StorageManager::Instance()->SetCurrentLevel(2);
    GameManager* game = StartGame();
    fl::Canvas* canvas = MakeCanvas();

    fl::SceneObject* play = Make("Play");
    play->GetTransform()->SetParent(canvas->GetTransform(), false);
    play->SetActive(false);
    auto* playScreen = play->AddComponent<GameScreen>();
    playScreen->ScreenState = GameStates::Playing;
    auto* caption = Make("Caption")->AddComponent<fl::RichTextLabel>();
    caption->GetTransform()->SetParent(play->GetTransform(), false);
    playScreen->m_LevelText = caption;

    fl::SceneObject* lost = Make("Lost");
    lost->GetTransform()->SetParent(canvas->GetTransform(), false);
    auto* lostScreen = lost->AddComponent<ScreenBase>();
    lostScreen->ScreenState = GameStates::GameOver;
    fl::Image* retryImage = MakeImage(lost->GetTransform(), "Retry", {0, -100}, {200, 80});
    auto* retry = retryImage->GetSceneObject()->AddComponent<UIButton>();
    retry->OnMouseClick.AddPersistentCall(game, "LoadLevel");

    fl::SceneObject* managerObject = Make("ScreenManager");
    managerObject->SetActive(false);
    auto* manager = managerObject->AddComponent<ScreenManager>();
    manager->m_ScreenDelays.Set(GameStates::GameOver, 0.5f);
    manager->m_Screens = {playScreen, lostScreen};
    managerObject->SetActive(true);
    EXPECT_FALSE(lost->ActiveSelf());

    game->StartLevel();
    Step();
    ASSERT_TRUE(play->ActiveSelf());
    EXPECT_EQ(caption->GetText(), "Level 3");

    game->LevelFailed();
    EXPECT_FALSE(play->ActiveSelf());
    Click(At({0, -100}));  // nothing there yet: the lost screen waits its delay
    EXPECT_EQ(game->GameState(), GameStates::GameOver);
    Step(25);
    ASSERT_TRUE(lost->ActiveSelf());

    Click(At({0, -100}));
    Step(2);
    EXPECT_EQ(game->GameState(), GameStates::Playing);
    EXPECT_TRUE(play->ActiveSelf());
    EXPECT_FALSE(lost->ActiveSelf());
    EXPECT_EQ(caption->GetText(), "Level 3");  // a failed level is played again
}

}  // namespace
