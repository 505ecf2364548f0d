// The in-play screen and the pick-ups in the game scene: coins and keys pay once and hide, the first
// level's hand shows the drag, and the caption, hint and key slots follow every level load.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/RichTextLabel.h"
#include "game/core/LevelHint.h"
#include "game/gameplay/KeyCollecting.h"
#include "game/gameplay/TutorialHand.h"
#include "game/levels/LevelSceneFixture.h"

namespace {

using levels::test::LevelSceneTest;

class LevelScreensTest : public LevelSceneTest {
protected:
    // A missing object or label yields a text naming the path, so a comparison fails with a
    // readable message instead of following a null pointer.
    static std::string Label(const std::string& path) {
        fl::SceneObject* o = fl::Engine::Get().Find(path);
        auto* label = o ? o->GetComponent<fl::RichTextLabel>() : nullptr;
        return label ? std::string(label->DisplayText()) : "(no label at " + path + ")";
    }
    static KeyCollecting& KeyPanel() {
        fl::SceneObject* o = fl::Engine::Get().Find("Canvas/SafeArea/GameScreen/KeyPanel");
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<KeyCollecting>();
    }
    // Slots still on the panel once the frame's destruction has run.
    static int LiveSlots() {
        int n = 0;
        // Destroyed children can still be listed until the end of the frame, so they are skipped
        // by their flag.
        for (fl::Transform* c : KeyPanel().GetTransform()->Children()) n += c->GetSceneObject()->IsDestroyed() ? 0 : 1;
        return n;
    }
    // A level without a LevelHint gives an empty string, which the caption test then compares with
    // the label: such a level must show a blank hint.
    static std::string HintOf(const Level& level) {
        const LevelHint* hint = level.GetSceneObject()->GetComponent<LevelHint>();
        return hint ? hint->Text : std::string();
    }
    // Looks at direct children only and returns the first match, or null if there is none.
    static fl::SceneObject* Child(Level& level, const std::string& name) {
        for (fl::Transform* c : level.GetTransform()->Children())
            if (c->GetSceneObject()->Name() == name) return c->GetSceneObject();
        return nullptr;
    }
};

// Two planes fly through the one coin of the second level, one after the other: it pays once.
TEST_F(LevelScreensTest, ACoinTwoPlanesFlyThroughPaysOnceAndHides) {
    GameManager& game = LoadGame(1);
    Play();
    Level& level = *game.CurrentLevel.Get();
    fl::SceneObject* coin = Child(level, "Coin1");
    ASSERT_NE(coin, nullptr);
    ASSERT_EQ(level.Planes.size(), 2u);
    // Read before the flight, so the check below measures only what this level paid.
    const float money = StorageManager::Instance()->PlayerMoney();
    Draw(*level.Planes[0], {{-4.5f, 0}, {-2.5f, 7}});
    // The red plane takes the long way over the coin, well after the blue one has passed it.
    Draw(*level.Planes[1], {{2.5f, 3}, {-4.5f, 0}, {2.5f, 7}});
    // The cap is in game seconds: 20 s at 0.02 s a frame is about 1000 frames, after which the
    // loop gives up and the state check fails.
    PlayUntilDecided(game, 20);
    EXPECT_EQ(game.GameState(), GameStates::GameComplete);
    // Exactly one payment. If the second pass paid too, the balance would be a further
    // MoneyEarningAmount higher.
    EXPECT_EQ(StorageManager::Instance()->PlayerMoney(), money + static_cast<float>(game.MoneyEarningAmount));
    fl::SceneObject* model = nullptr;
    for (fl::Transform* c : coin->GetTransform()->Children())
        if (c->GetSceneObject()->Name() == "Model") model = c->GetSceneObject();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->ActiveSelf()) << "the coin hides once taken";
    // With its collider off, the coin can no longer be touched by the plane that comes later. The
    // coin object itself stays in the level.
    EXPECT_FALSE(coin->GetComponent<fl::BoxCollider>()->Enabled());
}

TEST_F(LevelScreensTest, AKeyOnTheRouteMarksOneSlotAndHides) {
    GameManager& game = LoadGame(3);  // three lanes, one key beside the rock in the middle lane
    Play();
    Level& level = *game.CurrentLevel.Get();
    ASSERT_EQ(level.Keys.size(), 1u);
    KeyCollecting& panel = KeyPanel();  // kept: the panel's screen closes with the win
    ASSERT_EQ(panel.KeysImages().size(), 1u);
    Draw(*level.Planes[0], {{-4, 7}});
    // The middle plane shifts to x = -1.8 between z = -2 and z = 2, which takes it round the rock
    // and over the key, then returns to its runway at x = 0.
    Draw(*level.Planes[1], {{-1.8f, -2}, {-1.8f, 2}, {0, 7}});
    Draw(*level.Planes[2], {{2.4f, -3}, {2.4f, 1}, {4, 7}});
    PlayUntilDecided(game, 20);
    EXPECT_EQ(game.GameState(), GameStates::GameComplete);
    EXPECT_EQ(panel.CollectedKeys(), 1) << "one key, one mark";
    EXPECT_FALSE(level.Keys[0]->GetComponent<fl::BoxCollider>()->Enabled());
}

TEST_F(LevelScreensTest, CaptionHintAndKeySlotsFollowEveryLoad) {
    fl::LogCapture log;
    GameManager& game = LoadGame(3);
    Play();
    // Checks everything a level load must refresh. The trace names the step in a failure message.
    // An ASSERT in here leaves only this lambda, so the test carries on with the next step.
    const auto expect = [&](const std::string& caption, size_t keys, const std::string& when) {
        SCOPED_TRACE(when);
        Step();  // the replaced copy and its slots go at the end of the frame
        ASSERT_TRUE(game.CurrentLevel);
        EXPECT_EQ(game.GameState(), GameStates::Playing);
        EXPECT_EQ(Label("Canvas/SafeArea/GameScreen/LevelCaption"), caption);
        EXPECT_EQ(Label("Canvas/SafeArea/GameScreen/Hint"), HintOf(*game.CurrentLevel.Get()));
        EXPECT_EQ(game.CurrentLevel->Keys.size(), keys);
        EXPECT_EQ(KeyPanel().KeysImages().size(), keys);
        EXPECT_EQ(LiveSlots(), static_cast<int>(keys)) << "old slots are not left behind";
        EXPECT_EQ(KeyPanel().CollectedKeys(), 0);
    };
    // The caption counts from one while the stored index counts from zero: index 3 is "Level 4".
    expect("Level 4", 1, "after Play");
    PressKey(fl::KeyCode::E);
    expect("Level 5", 0, "after E");
    EXPECT_FALSE(Label("Canvas/SafeArea/GameScreen/Hint").empty()) << "the level without finish lines has its hint";
    PressKey(fl::KeyCode::A);
    expect("Level 4", 1, "after A");
    // Marks a key by hand, so that the zero expected after the reload proves the count was reset
    // and was not simply still zero. The same is done before the restart button.
    KeyPanel().CollectKey();
    PressKey(fl::KeyCode::R);
    expect("Level 4", 1, "after R");
    // Kept only to compare addresses. The copy is replaced by the restart, so it must not be used
    // through this pointer afterwards.
    Level* before = game.CurrentLevel.Get();
    KeyPanel().CollectKey();
    Tap("Canvas/SafeArea/GameScreen/Restart");
    EXPECT_NE(game.CurrentLevel.Get(), before) << "a fresh copy";
    expect("Level 4", 1, "after the restart button");
    EXPECT_EQ(StorageManager::Instance()->CurrentLevel(), 3) << "the restart replays the same level";
    PressKey(fl::KeyCode::C);
    EXPECT_EQ(game.GameState(), GameStates::GameComplete);
    Step(80);  // the win screen opens after its delay
    Tap("Canvas/SafeArea/WinScreen/Next");
    expect("Level 5", 0, "after C and Next");
    // Covers the whole sequence, as the capture began before the scene loaded: an error during any
    // of the reloads fails the test.
    for (const auto& e : log.Entries()) EXPECT_NE(e.level, fl::LogLevel::Error) << e.text;
}

TEST_F(LevelScreensTest, TheFirstLevelsHandDragsToTheRunwayUntilThePlayerDraws) {
    GameManager& game = LoadGame(0);
    Level& level = *game.CurrentLevel.Get();
    fl::SceneObject* holder = Child(level, "TutorialHand");
    ASSERT_NE(holder, nullptr);
    TutorialHand& tutorial = *holder->GetComponent<TutorialHand>();
    fl::Transform& hand = *tutorial.m_Hand.Get();
    // Gives the hand a few frames in which it could wrongly appear before the start screen is
    // left.
    Step(5);
    EXPECT_FALSE(tutorial.IsShowing()) << "hidden on the start screen";
    Play();
    ASSERT_TRUE(tutorial.IsShowing());
    EXPECT_TRUE(hand.GetSceneObject()->ActiveSelf());
    RaycastLineDrawer& plane = *level.Planes[0];
    const fl::Vector3 start = plane.GetTransform()->Position();
    const fl::Vector3 finish = plane.FinishLineObject()->GetTransform()->Position();
    // It sweeps from the plane toward the finish line and starts over.
    float nearest = 1e9f, farthest = 1e9f;
    // Each minimum starts huge and keeps the closest approach over 100 frames: `nearest` to the
    // plane's start, `farthest` to the finish line. Both must fall below 0.5, so a hand that stays
    // at one end fails. Only x and z are compared, so the height at which the hand floats does not
    // matter.
    for (int frame = 0; frame < 100; ++frame) {
        Step();
        const fl::Vector3 at = hand.Position();
        nearest = std::min(nearest, fl::Vector2(at.x - start.x, at.z - start.z).Magnitude());
        farthest = std::min(farthest, fl::Vector2(at.x - finish.x, at.z - finish.z).Magnitude());
    }
    EXPECT_LT(nearest, 0.5f);
    EXPECT_LT(farthest, 0.5f);

    // Only the press is sent at first, to show that the touch alone hides the hand, before any
    // path exists.
    fl::InputFeed::PointerDown(Pixel(start));
    Step();
    EXPECT_FALSE(tutorial.IsShowing()) << "out of the way while the player draws";
    EXPECT_FALSE(hand.GetSceneObject()->ActiveSelf());
    for (int i = 1; i <= 50; ++i) {
        // The drag runs at ground height in 50 equal moves, and the last, at 50 / 50 = 1, lands
        // exactly on the finish line.
        fl::InputFeed::PointerMove(Pixel(fl::Vector3::Lerp(fl::Vector3(start.x, 0, start.z), fl::Vector3(finish.x, 0, finish.z), i / 50.0f)));
        Step();
    }
    fl::InputFeed::PointerUp(Pixel(finish));
    Step();
    ASSERT_TRUE(plane.IsLineDrawn);
    // Checked after the finger is lifted: the hand must not come back once the pointer is free
    // again.
    EXPECT_FALSE(tutorial.IsShowing()) << "its job is done once the path is drawn";
    EXPECT_FALSE(hand.GetSceneObject()->ActiveSelf());
}

}  // namespace
