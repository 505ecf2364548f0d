/*
 * Drives the screen manager through game state changes and checks which panels are active after a
 * given number of frames. The fixture builds a game manager in Idle and four panels, and
 * StartScreens puts a manager over them. A state change closes the old panels within the call and
 * opens the new ones in a later frame, after the state's delay, so the tests look once right after
 * the change and again after stepping. Further tests cover the level caption, the lookup of the
 * key panel, HUD panels opened by kind and the UI manager's wake order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/RichTextLabel.h"
#include "game/core/StorageManager.h"
#include "game/gameplay/KeyCollecting.h"
#include "game/gameplay/PlaneCalls.h"
#include "game/ui/GameScreen.h"
#include "game/ui/HudManager.h"
#include "game/ui/ScreenManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/ScreensFixture.h"

namespace {

using fl::LogCapture;
using fl::LogLevel;

// Panels of the test world: one per game state it cares about, two for Playing.
class ScreenManagerTest : public screens::test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Connects PlaneCalls to the screen manager. The hook is static, so TearDown clears it
        // again.
        ScreenManager::InstallKeyPanelCall();
        m_Game = StartGame();
        m_Menu = AddScreen("Menu", GameStates::Idle);
        m_Hud = AddScreen("Hud", GameStates::Playing);
        m_Keys = AddScreen("Keys", GameStates::Playing);
        m_Lost = AddScreen("Lost", GameStates::GameOver);
    }
    void TearDown() override {
        // The pause test sets the time scale to 0, which would otherwise freeze scaled time in
        // later tests.
        fl::Time::SetTimeScale(1);
        PlaneCalls::KeyPanel() = nullptr;
        ScreensTest::TearDown();
    }

    static ScreenBase* AddScreen(const std::string& name, GameStates state) {
        auto* screen = Make(name)->AddComponent<ScreenBase>();
        screen->ScreenState = state;
        return screen;
    }
    // A manager over every panel made so far, enabled at once.
    ScreenManager* StartScreens(std::vector<std::pair<GameStates, float>> delays = {}) {
        fl::SceneObject* o = Make("ScreenManager");
        // The manager acts on the current state as soon as it is enabled. Keeping the object
        // inactive until delays and screens are filled in makes that first pass see them.
        o->SetActive(false);
        auto* manager = o->AddComponent<ScreenManager>();
        for (auto& [state, seconds] : delays) manager->m_ScreenDelays.Set(state, seconds);
        for (ScreenBase* s : {m_Menu, m_Hud, m_Keys, m_Lost}) manager->m_Screens.emplace_back(s);
        o->SetActive(true);
        return manager;
    }
    // Which panels are shown, as "Menu Hud".
    std::string Shown() const {
        std::string out;
        // The names come out in this fixed order whichever panel opened first, so the tests can
        // compare whole strings. A null entry is a panel that a test has destroyed.
        for (ScreenBase* s : {m_Menu, m_Hud, m_Keys, m_Lost})
            if (s && s->GetSceneObject()->ActiveSelf()) out += (out.empty() ? "" : " ") + s->GetSceneObject()->Name();
        return out;
    }

    // The panels belong to the test world, not to the fixture. A test that destroys one must null
    // its pointer, because Shown reads them all.
    GameManager* m_Game = nullptr;
    ScreenBase* m_Menu = nullptr;
    ScreenBase* m_Hud = nullptr;
    ScreenBase* m_Keys = nullptr;
    ScreenBase* m_Lost = nullptr;
};

TEST_F(ScreenManagerTest, EnablingClosesOtherStatesAtOnceAndOpensTheCurrentOnesAfterTheirDelay) {
    ASSERT_EQ(m_Game->GameState(), GameStates::Idle);
    // Panels are active when made. Hiding the menu first makes its delayed opening visible to the
    // test.
    m_Menu->GetSceneObject()->SetActive(false);
    ScreenManager* manager = StartScreens({{GameStates::Idle, 0.3f}});
    EXPECT_EQ(Shown(), "");  // the others closed in the enable step; the menu waits
    EXPECT_TRUE(manager->Couroutine().IsRunning());
    // At 0.1 seconds a frame, two frames make 0.2 of the 0.3 second delay, and the third completes
    // it.
    Step(2, 0.1f);
    EXPECT_EQ(Shown(), "");
    Step(1, 0.1f);
    EXPECT_EQ(Shown(), "Menu");
    EXPECT_FALSE(manager->Couroutine());  // cleared once the open routine ended
}

TEST_F(ScreenManagerTest, AStateChangeClosesTheOldScreensInTheSameCallAndOpensBothNewOnesAfterTheDelay) {
    StartScreens({{GameStates::Playing, 0.5f}});
    Step();
    ASSERT_EQ(Shown(), "Menu");
    // Hud and Keys both belong to Playing and share its delay of 0.5 seconds: after four frames of
    // 0.1 neither is shown, and the fifth brings both.
    m_Game->StartLevel();
    EXPECT_EQ(Shown(), "");
    Step(4, 0.1f);
    EXPECT_EQ(Shown(), "");
    Step(1, 0.1f);
    EXPECT_EQ(Shown(), "Hud Keys");
}

TEST_F(ScreenManagerTest, AStateWithoutADelayOpensNextFrameAndAStateWithoutScreensClosesAll) {
    StartScreens();
    Step();
    EXPECT_EQ(Shown(), "Menu");
    m_Game->SetGameState(GameStates::Playing);
    Step();
    EXPECT_EQ(Shown(), "Hud Keys");
    // No panel is assigned to Reward, so the change only closes. The ten frames show that nothing
    // opens late.
    m_Game->SetGameState(GameStates::Reward);
    EXPECT_EQ(Shown(), "");
    Step(10);
    EXPECT_EQ(Shown(), "");
}

// A second change within the first state's delay calls the first state's opens off: its screens
// would otherwise pop up over the new state's.
TEST_F(ScreenManagerTest, ChangingStateTwiceWithinOneDelayNeverShowsTheFirstStatesScreens) {
    StartScreens({{GameStates::Playing, 1.0f}, {GameStates::GameOver, 0.5f}});
    Step();
    m_Game->StartLevel();
    Step(2, 0.1f);
    m_Game->LevelFailed();
    EXPECT_EQ(Shown(), "");
    // Twenty frames make 2 seconds, past both delays. Opens left over from Playing would come
    // about 0.8 seconds into this loop, and checking every frame catches even a brief appearance.
    for (int i = 0; i < 20; ++i) {
        Step(1, 0.1f);
        EXPECT_TRUE(Shown() == "" || Shown() == "Lost") << "frame " << i << ": " << Shown();
    }
    EXPECT_EQ(Shown(), "Lost");

    // Back and forth: the state shown last waits its own full delay again.
    m_Game->SetGameState(GameStates::Playing);
    Step(3, 0.1f);
    m_Game->SetGameState(GameStates::GameOver);
    Step(3, 0.1f);
    m_Game->SetGameState(GameStates::Playing);
    // The first visit to Playing began 0.6 seconds before this last change. Had its wait survived,
    // the panels would show after about 0.4 seconds; instead nine frames stay empty and the tenth
    // opens them.
    Step(9, 0.1f);
    EXPECT_EQ(Shown(), "");
    Step(1, 0.1f);
    EXPECT_EQ(Shown(), "Hud Keys");
}

TEST_F(ScreenManagerTest, APausedGameStillOpensItsScreensInRealTime) {
    StartScreens({{GameStates::Paused, 0.2f}});
    // A panel's state is read when the game state changes, so the panel can be given another state
    // after the manager has started.
    m_Lost->ScreenState = GameStates::Paused;
    // With the time scale at 0 a wait in scaled time would not end. The two frames of 0.1 fill the
    // 0.2 second delay in unscaled time.
    fl::Time::SetTimeScale(0);
    m_Game->SetGameState(GameStates::Paused);
    Step(2, 0.1f);
    EXPECT_EQ(Shown(), "Lost");
}

TEST_F(ScreenManagerTest, ADelayThatIsNoTimeSpanIsReportedAndTheScreensOpenWithoutIt) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), -1.0f, std::numeric_limits<float>::infinity()};
    ScreenManager* manager = StartScreens();
    for (float delay : bad) {
        manager->m_ScreenDelays.Set(GameStates::Playing, delay);
        // Going back to Idle makes the next line a real change in every round. It happens before
        // the capture starts, so the count covers just the change to Playing, with one report each
        // for Hud and Keys.
        m_Game->SetGameState(GameStates::Idle);
        LogCapture log;
        m_Game->SetGameState(GameStates::Playing);
        // One report per screen of the state, each naming the manager and the state.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "ScreenManager 'ScreenManager': the screen delay of game state 1"), 2)
            << delay;
        Step();
        EXPECT_EQ(Shown(), "Hud Keys") << delay;
    }
}

TEST_F(ScreenManagerTest, EnablingReadsTheStateOfThatMomentAndADisabledManagerStopsFollowing) {
    // The level starts before the manager exists, so no change event reaches it and the state has
    // to be read on enabling.
    m_Game->StartLevel();
    ScreenManager* manager = StartScreens({{GameStates::GameOver, 0.3f}});
    Step();
    EXPECT_EQ(Shown(), "Hud Keys");

    m_Game->LevelFailed();
    // LevelFailed has already closed the Playing panels, and Lost is due in 0.3 seconds. A full
    // second without it shows that the wait was dropped, not just held up.
    manager->SetEnabled(false);  // its waiting open goes with it
    Step(10, 0.1f);
    EXPECT_EQ(Shown(), "");
    m_Game->SetGameState(GameStates::Idle);
    Step(10, 0.1f);
    EXPECT_EQ(Shown(), "");

    manager->SetEnabled(true);
    Step();
    EXPECT_EQ(Shown(), "Menu");
}

TEST_F(ScreenManagerTest, DelaysReadFromStoredFieldsAreUsed) {
    fl::SceneObject* o = Make("ScreenManager");
    o->SetActive(false);
    auto* manager = o->AddComponent<ScreenManager>();
    std::vector<std::string> errors;
    // The two arrays are matched by position: key 1, which is Playing, gets 0.3 seconds and so
    // opens on the third frame of 0.1.
    const auto stored = nlohmann::json::parse(R"({"m_ScreenDelays": {"keyData": [1, 3], "valueData": [0.3, 0.1]}})");
    ASSERT_TRUE(fl::ReadFieldsJson(*manager, stored, "test", errors)) << (errors.empty() ? "" : errors[0]);
    for (ScreenBase* s : {m_Menu, m_Hud, m_Keys, m_Lost}) manager->m_Screens.emplace_back(s);
    o->SetActive(true);
    m_Game->StartLevel();
    Step(2, 0.1f);
    EXPECT_EQ(Shown(), "");
    Step(1, 0.1f);
    EXPECT_EQ(Shown(), "Hud Keys");
}

TEST_F(ScreenManagerTest, ADestroyedScreenIsSkipped) {
    StartScreens();
    // The manager's list still has an entry for the destroyed panel. The change of state must pass
    // over it and still open Hud.
    fl::DestroyImmediate(m_Keys->GetSceneObject());
    m_Keys = nullptr;
    m_Game->SetGameState(GameStates::Playing);
    Step();
    EXPECT_EQ(Shown(), "Hud");
}

struct CaptionCase {
    int32_t stored;
    const char* caption;
};

TEST_F(ScreenManagerTest, TheGameScreenWritesTheStoredLevelCountedFromOneEachTimeItOpens) {
    auto* label = Make("LevelLabel")->AddComponent<fl::RichTextLabel>();
    fl::SceneObject* o = Make("Game");
    o->SetActive(false);
    auto* game = o->AddComponent<GameScreen>();
    game->ScreenState = GameStates::Playing;
    game->m_LevelText = label;
    // Added after the manager was enabled, which works because the list is read again at each
    // state change.
    StartScreens()->m_Screens.emplace_back(game);

    // The caption is the stored index plus one. Negative values count as 0, so -3 gives "Level 1",
    // and the largest int32 must be widened before the addition or it would overflow.
    const CaptionCase cases[] = {
        {0, "Level 1"}, {4, "Level 5"}, {-3, "Level 1"}, {std::numeric_limits<int32_t>::max(), "Level 2147483648"}};
    for (const CaptionCase& c : cases) {
        StorageManager::Instance()->SetCurrentLevel(c.stored);
        // Passing through Idle closes the panel, so each stored value is written by a fresh
        // opening.
        m_Game->SetGameState(GameStates::Idle);
        m_Game->SetGameState(GameStates::Playing);
        Step();
        ASSERT_TRUE(o->ActiveSelf());
        EXPECT_EQ(label->GetText(), c.caption) << c.stored;
    }

    game->m_LevelText = nullptr;
    LogCapture log;
    // Switching the object off and on opens the panel without the manager, and the missing label
    // is reported once.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "GameScreen 'Game' has no m_LevelText to write the level into"), 1);
}

TEST_F(ScreenManagerTest, PlanesReachTheKeyPanelThatTheScreenManagerHolds) {
    auto* loose = Make("LoosePanel")->AddComponent<KeyCollecting>();
    // Without a screen manager the planes fall back on the first panel, and no manager is made up.
    EXPECT_EQ(PlaneCalls::FindKeyPanel(), loose);
    // Asks without creating an instance, which shows that the lookup above did not create one
    // either.
    EXPECT_TRUE(ScreenManager::IsInstanceNull());
    EXPECT_EQ(fl::FindObjectOfType<ScreenManager>(), nullptr);

    ScreenManager* manager = StartScreens();
    EXPECT_EQ(PlaneCalls::FindKeyPanel(), loose);  // the manager holds none yet
    auto* held = Make("HeldPanel")->AddComponent<KeyCollecting>();
    manager->KeyCoollecting = held;
    EXPECT_EQ(PlaneCalls::FindKeyPanel(), held);
}

TEST_F(ScreenManagerTest, HudPanelsOpenAndCloseByKindInArrayOrder) {
    struct Panel {
        HudBase* hud;
        fl::SceneObject* object;
    };
    auto add = [](const std::string& name, eScreens kind) {
        fl::SceneObject* o = Make(name);
        auto* hud = o->AddComponent<HudBase>();
        hud->Screen = kind;
        // Panels start closed, so one that is active later was opened by the manager.
        o->SetActive(false);
        return Panel{hud, o};
    };
    Panel shopA = add("ShopA", eScreens::Shop), popup = add("Popup", eScreens::Popup), shopB = add("ShopB", eScreens::Shop);
    fl::SceneObject* o = Make("HudManager");
    auto* manager = o->AddComponent<HudManager>();
    for (Panel p : {shopA, popup, shopB}) manager->m_Screens.emplace_back(p.hud);
    manager->m_Screens.emplace_back(nullptr);  // an empty slot is skipped

    manager->OpenScreen(eScreens::Shop);
    EXPECT_TRUE(shopA.object->ActiveSelf());
    EXPECT_TRUE(shopB.object->ActiveSelf());
    EXPECT_FALSE(popup.object->ActiveSelf());

    // A control wired by method name, with the kind as its number.
    fl::CallbackList click;
    // The stored argument is a plain int that has to arrive as an eScreens value. One Invoke runs
    // both calls, closing the shops and opening the popup.
    click.AddPersistentCall(manager, "CloseScreen", static_cast<int>(eScreens::Shop));
    click.AddPersistentCall(manager, "OpenScreen", static_cast<int>(eScreens::Popup));
    click.Invoke();
    EXPECT_FALSE(shopA.object->ActiveSelf());
    EXPECT_FALSE(shopB.object->ActiveSelf());
    EXPECT_TRUE(popup.object->ActiveSelf());
}

TEST_F(ScreenManagerTest, TheUIManagerWakesBetweenTheGameAndCameraManagersAndIsTheInstance) {
    auto* ui = Make("UIManager")->AddComponent<UIManager>();
    EXPECT_EQ(ui->ExecutionOrder(), -45);
    // A lower order wakes earlier, so the game manager is up before the UI manager.
    EXPECT_LT(m_Game->ExecutionOrder(), ui->ExecutionOrder());
    EXPECT_EQ(UIManager::Instance(), ui);
}

}  // namespace
