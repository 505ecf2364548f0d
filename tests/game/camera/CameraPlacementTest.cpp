/*
 * Checks how the camera manager turns state changes into tweens. A camera state or a game state is
 * looked up in a list of entries; the entry's position goes to the hand and its rotation to the
 * rotator, while level loads move the zoom part. The tests build a rig, change a state, count the
 * running tweens at once and read the local transforms after Settle. Where a list or a part must
 * be in place before the manager is enabled, the rig is built inactive and activated later.
 */
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "game/camera/CameraDictExtensions.h"
#include "game/camera/CameraFixture.h"
#include "game/core/StorageManager.h"

namespace {

using camera::test::ByCamera;
using camera::test::ByGame;
using camera::test::CameraTest;
using fl::Quaternion;
using fl::Tween;
using fl::Vector3;

// Exact placement: the tweens land on their targets without rounding.
#define EXPECT_PLACED(entryPosition, entryRotation)                                  \
    do {                                                                             \
        EXPECT_EQ(hand->LocalPosition(), (entryPosition));                           \
        EXPECT_TRUE(rotator->LocalRotation() == Quaternion::Euler(entryRotation))    \
            << rotator->LocalEulerAngles().x << " " << rotator->LocalEulerAngles().y \
            << " " << rotator->LocalEulerAngles().z;                                 \
    } while (0)

TEST(CameraDictExtensions, FindsOnlyEntriesOfTheirOwnKeyKindFirstOneFirst) {
    // A camera-state entry whose GameState field says Playing, a game-state entry whose CameraState
    // says Start, then two entries for the same keys: the lookups must never cross kinds.
    CameraData crossCamera = ByCamera(CameraStates::WinLevel, {1, 0, 0}, {});
    crossCamera.GameState = GameStates::Playing;
    CameraData crossGame = ByGame(GameStates::GameOver, {2, 0, 0}, {});
    crossGame.CameraState = CameraStates::Start;
    // The x values 1 to 4 tell the entries apart, and none is 0, which the table below keeps for
    // "not found".
    const std::vector<CameraData> list{crossCamera, crossGame, ByCamera(CameraStates::WinLevel, {3, 0, 0}, {}),
                                       ByGame(GameStates::GameOver, {4, 0, 0}, {})};
    struct Case {
        const char* what;
        const CameraData* found;
        float x;  // Position.x of the entry expected; 0 for none
    };
    // The lookups return pointers into list, so it must outlive this table and not change while
    // the table is in use.
    const Case cases[] = {
        {"camera WinLevel: the earlier of two", CameraDictExtensions::GetByKey(list, CameraStates::WinLevel), 1},
        {"game GameOver: the earlier of two", CameraDictExtensions::GetByKey(list, GameStates::GameOver), 2},
        {"camera Start: only a game entry names it", CameraDictExtensions::GetByKey(list, CameraStates::Start), 0},
        {"game Playing: only a camera entry names it", CameraDictExtensions::GetByKey(list, GameStates::Playing), 0},
        {"camera Idle: nothing", CameraDictExtensions::GetByKey(list, CameraStates::Idle), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.x == 0) {
            EXPECT_EQ(c.found, nullptr);
        } else {
            ASSERT_NE(c.found, nullptr);
            EXPECT_EQ(c.found->Position.x, c.x);
        }
    }
    EXPECT_TRUE(CameraDictExtensions::ContainsKey(list, CameraStates::WinLevel));
    EXPECT_FALSE(CameraDictExtensions::ContainsKey(list, CameraStates::Start));
    EXPECT_TRUE(CameraDictExtensions::ContainsKey(list, GameStates::GameOver));
    EXPECT_FALSE(CameraDictExtensions::ContainsKey(list, GameStates::Playing));
    EXPECT_FALSE(CameraDictExtensions::ContainsKey({}, GameStates::Idle));
    // The kind comes from StateType alone; the stray GameState value set above does not make this
    // a game-state entry.
    EXPECT_TRUE(crossCamera.m_IsCameraStateType() && !crossCamera.m_IsGameStateType());
}

TEST_F(CameraTest, EachCameraStateTweensRotatorAndHandOntoItsEntry) {
    const struct {
        CameraStates state;
        Vector3 position, rotation;
    } table[] = {
        {CameraStates::Start, {0, 3, -4}, {30, 10, 0}},
        {CameraStates::WinLevel, {1, 5, -8}, {45, -20, 0}},
        {CameraStates::FailLevel, {-1, 2, -3}, {10, 90, 5}},
        {CameraStates::Idle, {0, 4, -6}, {20, 0, 0}},
    };
    std::vector<CameraData> entries;
    for (auto& row : table) entries.push_back(ByCamera(row.state, row.position, row.rotation, 0.4f));
    Build(entries);
    Settle();
    // Idle stands last in the table because the manager begins in Idle, and setting the state it
    // already has starts nothing. By then the rows before it have moved it elsewhere.
    for (auto& row : table) {
        SCOPED_TRACE(static_cast<int>(row.state));
        manager->SetCameraState(row.state);
        EXPECT_EQ(manager->CameraState(), row.state);
        // One tween per part, counted before any step: a placement must not start two on the same
        // part.
        EXPECT_EQ(Tween::CountOf(rotator), 1);
        EXPECT_EQ(Tween::CountOf(hand), 1);
        Step(10);  // 0.2 s: halfway, not there yet
        EXPECT_NE(hand->LocalPosition(), row.position);
        // 10 + 11 steps make 0.42 s, one frame more than the 0.4 s of the tween.
        Step(11);
        EXPECT_PLACED(row.position, row.rotation);
        EXPECT_EQ(Tween::CountOf(hand), 0);
    }
}

TEST_F(CameraTest, SettingTheCurrentCameraStateStartsNothingEvenAfterAGameStatePlacement) {
    Build({ByCamera(CameraStates::Start, {0, 3, -4}, {30, 0, 0}), ByGame(GameStates::GameOver, {9, 9, 9}, {0, 90, 0})});
    GameManager* game = StartGame();
    manager->SetCameraState(CameraStates::Start);
    Settle();
    // Setting the game state directly, not through LevelFailed, leaves the camera state at Start
    // while the camera itself goes to the GameOver entry.
    game->SetGameState(GameStates::GameOver);  // answered by the game-state placement
    Settle();
    EXPECT_PLACED(Vector3(9, 9, 9), Vector3(0, 90, 0));
    // The comparison is with the stored camera state, not with where the camera stands, so this
    // call does nothing although the camera is away from the Start entry.
    manager->SetCameraState(CameraStates::Start);
    EXPECT_EQ(Tween::CountOf(hand), 0);
    EXPECT_EQ(Tween::CountOf(rotator), 0);
    Settle();
    EXPECT_PLACED(Vector3(9, 9, 9), Vector3(0, 90, 0));
}

TEST_F(CameraTest, AStateWithoutEntryLeavesRunningTweensAlone) {
    // The tween lasts 1 s so that it is still running after the 5 steps, 0.1 s, before the second
    // state is set.
    Build({ByCamera(CameraStates::Start, {0, 3, -4}, {30, 0, 0}, 1.0f)});
    manager->SetCameraState(CameraStates::Start);
    Step(5);
    manager->SetCameraState(CameraStates::FailLevel);  // no entry: nothing placed, nothing killed
    EXPECT_EQ(Tween::CountOf(hand), 1);
    EXPECT_EQ(Tween::CountOf(rotator), 1);
    Settle();
    EXPECT_PLACED(Vector3(0, 3, -4), Vector3(30, 0, 0));
}

TEST_F(CameraTest, EnablingPlacesFromTheOwnListThenTakesTheAssetsList) {
    Build({ByCamera(CameraStates::Idle, {7, 7, 7}, {0, 45, 0}, 0.2f)}, false);
    // Both lists hold an entry for Idle, because the asset's list decides whether there is one.
    // The different positions show which list the placed entry came from.
    manager->CameraPositions = {ByCamera(CameraStates::Idle, {1, 2, 3}, {10, 0, 0}, 0.2f)};
    // Moved off zero so that the return to zero on enabling can be seen.
    zoom->SetLocalPosition({0, 0, 5});
    Activate();
    ASSERT_EQ(manager->CameraPositions.size(), 1u);
    // Checked before any step: the asset's list has already replaced the own one while the tween
    // toward the old entry, (1, 2, 3), is still to run.
    EXPECT_EQ(manager->CameraPositions[0].Position, Vector3(7, 7, 7));
    Settle();
    EXPECT_PLACED(Vector3(1, 2, 3), Vector3(10, 0, 0));
    EXPECT_EQ(zoom->LocalPosition(), Vector3::Zero());  // zoom level 0 on enable
}

// Whether a state has an entry is read from the asset's list; the entry itself from the component's copy.
TEST_F(CameraTest, ThePresenceTestReadsTheAssetsListAndTheEntryComesFromTheOwnCopy) {
    struct Case {
        const char* what;
        bool inAsset, inOwnList, byGameState;
        bool killsRunningTweens;
    };
    // The two lists are asked in turn. With an entry in the asset alone, the first question says
    // yes and the running tweens are killed, then the own copy has nothing to place. With an entry
    // in the own copy alone, the first question says no and the call ends before it touches a
    // tween.
    const Case cases[] = {
        {"camera state only in the asset: tweens killed, nothing placed", true, false, false, true},
        {"camera state only in the own copy: no entry, tweens go on", false, true, false, false},
        {"game state only in the asset: tweens killed, nothing placed", true, false, true, true},
        {"game state only in the own copy: no entry, tweens go on", false, true, true, false},
    };
    const CameraData start = ByCamera(CameraStates::Start, {0, 3, -4}, {30, 0, 0}, 1.0f);
    Build({start});
    GameManager* game = StartGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a fresh start. After a game-state row the camera state is still Start,
        // and without the change to Idle the SetCameraState(Start) below would start no tween to
        // be killed.
        game->SetGameState(GameStates::Idle);
        manager->SetCameraState(CameraStates::Idle);  // neither has an entry
        Settle();
        hand->SetLocalPosition(Vector3::Zero());
        // Both lists are reset to the Start entry, which drops the entry the row before added to
        // one of them.
        datas->CameraPositions = {start};
        manager->CameraPositions = {start};
        const CameraData other = c.byGameState ? ByGame(GameStates::GameOver, {9, 9, 9}, {0, 90, 0})
                                               : ByCamera(CameraStates::WinLevel, {9, 9, 9}, {0, 90, 0});
        if (c.inAsset) datas->CameraPositions.push_back(other);
        if (c.inOwnList) manager->CameraPositions.push_back(other);
        manager->SetCameraState(CameraStates::Start);
        Step(5);
        // Taken 0.1 s into the 1 s tween, so it lies between zero and the Start entry.
        const Vector3 midway = hand->LocalPosition();
        if (c.byGameState) game->SetGameState(GameStates::GameOver);
        else manager->SetCameraState(CameraStates::WinLevel);
        // Read with no step in between: the tweens are killed within the state call itself.
        EXPECT_EQ(Tween::CountOf(hand), c.killsRunningTweens ? 0 : 1);
        EXPECT_EQ(Tween::CountOf(rotator), c.killsRunningTweens ? 0 : 1);
        Settle();
        // A killed tween leaves the hand where it was; it does not jump to its end value.
        if (c.killsRunningTweens) EXPECT_EQ(hand->LocalPosition(), midway);
        else EXPECT_PLACED(Vector3(0, 3, -4), Vector3(30, 0, 0));
    }
}

TEST_F(CameraTest, WithoutAssetNothingIsPlacedTheOwnListStaysAndMissingPartsAreSkipped) {
    Build({}, false);
    // Without an asset no state counts as having an entry, so the Start entry in the own list is
    // not placed.
    manager->CameraDatas = nullptr;
    manager->CameraPositions = {ByCamera(CameraStates::Start, {0, 3, -4}, {30, 0, 0})};
    // The hand is the one part kept, so that a placement, if one happened, would be visible.
    manager->SetParts(nullptr, nullptr, hand, nullptr);
    fl::LogCapture log;
    Activate();
    manager->SetCameraState(CameraStates::Start);
    manager->UpdateLevelZoom();
    Settle();
    EXPECT_EQ(hand->LocalPosition(), Vector3::Zero());
    // Enabling copies the asset's list over the own one just when there is an asset; otherwise the
    // single entry must survive.
    EXPECT_EQ(manager->CameraPositions.size(), 1u);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error), 0);
}

TEST_F(CameraTest, GameStateChangesArePlacedAndALevelStartEndsAtTheStartEntry) {
    Build({ByGame(GameStates::Playing, {5, 5, 5}, {0, 30, 0}), ByCamera(CameraStates::Start, {0, 3, -4}, {30, 0, 0}),
           ByGame(GameStates::GameComplete, {2, 8, -2}, {60, 0, 0})});
    GameManager* game = StartGame();
    // Starting a level changes the game state to Playing and the camera state to Start, and both
    // have entries here. Ending at the Start entry shows that the camera-state placement is the
    // one that prevails.
    game->StartLevel();
    Settle();
    EXPECT_PLACED(Vector3(0, 3, -4), Vector3(30, 0, 0));
    // A game state whose camera state has no entry: the game-state entry stands.
    game->LevelCompleted();
    // WinLevel has no entry, and a state without one kills nothing, so the tween begun for
    // GameComplete runs to its end.
    EXPECT_EQ(manager->CameraState(), CameraStates::WinLevel);
    Settle();
    EXPECT_PLACED(Vector3(2, 8, -2), Vector3(60, 0, 0));
}

TEST_F(CameraTest, LoadingAnyLevelZoomsToOneUnitWhateverItsNumber) {
    Build();
    GameManager* game = StartGame(5);  // the first load is heard: the manager listens already
    Settle();
    // The zoom distance is a coefficient times a level number. A load uses 1 as the number, so the
    // 2 here is the coefficient's starting value.
    EXPECT_EQ(zoom->LocalPosition(), Vector3(0, 0, 2));
    // Level 0 gives distance 0, which brings the zoom back so that the next load has a way to
    // move.
    manager->UpdateLevelZoom(0);
    Settle();
    EXPECT_EQ(zoom->LocalPosition(), Vector3::Zero());
    // A stored level other than the first: if its number entered the product, the zoom would end
    // well beyond 2.
    StorageManager::Instance()->SetCurrentLevel(3);
    game->LoadLevel();
    Step(25);  // half way: moving, not there
    EXPECT_GT(zoom->LocalPosition().z, 0.0f);
    EXPECT_LT(zoom->LocalPosition().z, 2.0f);
    game->Retry();  // kills the running zoom and starts again from where it is
    EXPECT_EQ(Tween::CountOf(zoom), 1);
    Settle();
    EXPECT_EQ(zoom->LocalPosition(), Vector3(0, 0, 2));
    manager->LevelZoomCoeffiecient = 3.5f;
    game->LoadLevel();
    Settle();
    EXPECT_EQ(zoom->LocalPosition(), Vector3(0, 0, 3.5f));
    // The numbered form scales by the level and leaves earlier zoom tweens running.
    manager->UpdateLevelZoom(4);
    // The first tween heads for 4 * 3.5 = 14 and this one for 1 * 3.5. They move the same part
    // together, and the end at 3.5 shows that the one started later has the last word.
    manager->UpdateLevelZoom(1);
    EXPECT_EQ(Tween::CountOf(zoom), 2);
    Settle();
    EXPECT_EQ(zoom->LocalPosition(), Vector3(0, 0, 3.5f));
}

TEST_F(CameraTest, DisabledItAnswersNoEventsAndEnabledAgainOnlyOnce) {
    Build({ByGame(GameStates::Playing, {5, 5, 5}, {0, 30, 0})});
    GameManager* game = StartGame();
    // Other listeners may be counted too, so the checks below compare against these numbers and
    // not against 0 or 1.
    const size_t stateHandlers = GameManager::OnGameStateChange.Count();
    const size_t loadHandlers = GameManager::OnLevelLoaded.Count();
    Settle();
    manager->SetEnabled(false);
    EXPECT_EQ(GameManager::OnGameStateChange.Count(), stateHandlers - 1);
    EXPECT_EQ(GameManager::OnLevelLoaded.Count(), loadHandlers - 1);
    game->LoadLevel();  // a level load and a state change to Playing
    // The Playing entry exists, so an enabled manager would have a tween on the hand here, and the
    // load would have started one on the zoom.
    EXPECT_EQ(Tween::CountOf(hand), 0);
    EXPECT_EQ(Tween::CountOf(zoom), 0);
    manager->SetEnabled(true);
    manager->SetEnabled(false);
    // After two more rounds the counts must be back at their first values. A disable that removed
    // less than an enable adds would leave them higher, and each event would then be answered
    // twice.
    manager->SetEnabled(true);
    EXPECT_EQ(GameManager::OnGameStateChange.Count(), stateHandlers);
    EXPECT_EQ(GameManager::OnLevelLoaded.Count(), loadHandlers);
    fl::Destroy(m_Rig);
    // Destroy takes effect during a step, so the handlers are counted after it.
    Step();
    EXPECT_EQ(GameManager::OnGameStateChange.Count(), stateHandlers - 1);
    EXPECT_EQ(GameManager::OnLevelLoaded.Count(), loadHandlers - 1);
}

TEST_F(CameraTest, ASecondManagerDestroysItselfWithoutListening) {
    Build();
    const size_t stateHandlers = GameManager::OnGameStateChange.Count();
    fl::SceneObject* other = Make("SecondCamera");
    // Held as a Ref because the component is about to go: a Ref can be asked whether its object
    // still exists, where a plain pointer would dangle.
    fl::Ref<CameraManager> second = other->AddComponent<CameraManager>();
    // Checked before the step that destroys it, so this shows that it never subscribed, not that
    // it subscribed and left again.
    EXPECT_EQ(GameManager::OnGameStateChange.Count(), stateHandlers);
    EXPECT_EQ(CameraManager::Instance(), manager);
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(GameManager::OnGameStateChange.Count(), stateHandlers);
}

TEST_F(CameraTest, RunsAfterTheGameManagerSoItsEnableReadsTheFirstLoadState) {
    // Both in one tree, camera first in tree order: execution order still wakes the game manager first.
    Build({ByCamera(CameraStates::Idle, {0, 4, -6}, {20, 0, 0}, 0.2f), ByGame(GameStates::Idle, {9, 9, 9}, {})}, false);
    std::vector<fl::Ref<Level>> list{fl::Engine::Get().CreateObject("L", fl::Engine::Get().TemplateScene())->AddComponent<Level>()};
    fl::SceneObject* gmObject = Make("GameManager");
    // As a child of the inactive rig the game manager does not wake yet; Activate wakes both
    // components in one pass, where the execution order decides.
    gmObject->GetTransform()->SetParent(m_Rig->GetTransform());
    auto* game = gmObject->AddComponent<GameManager>();
    game->Levels = list;
    // Enabling asks the asset whether Idle has an entry but takes the entry from the own list, so
    // with that list empty nothing would be placed.
    manager->CameraPositions = datas->CameraPositions;  // the copy a scene file carries
    EXPECT_EQ(manager->ExecutionOrder(), -40);
    Activate();
    EXPECT_EQ(game->GameState(), GameStates::Idle);
    ASSERT_TRUE(game->CurrentLevel);
    Settle();
    // The camera-state entry for Idle is placed, not the game-state one at (9, 9, 9).
    EXPECT_PLACED(Vector3(0, 4, -6), Vector3(20, 0, 0));
}

}  // namespace
