/*
 * Runs the game manager against small sets of level templates and checks which level it loads,
 * what it stores and in which order it announces things. Start builds the templates and wakes a
 * manager, which loads a level at once from the stored number; the tests then drive it by calls,
 * keys or routines. The fixture's handlers append a word for each announcement to one shared list,
 * so order across different events can be compared, and TakeSeen empties that list between phases.
 * Stored numbers live in preferences and outlast an engine reset, which several tests use to set
 * up a level before Start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/InputFeed.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameCoreFixture.h"
#include "game/core/GameFlowCalls.h"
#include "game/core/GameManager.h"
#include "game/core/StorageManager.h"

namespace {

using flow::test::GameCoreTest;
using fl::LogCapture;
using fl::LogLevel;

// Gives each step the word used in the recorded list; a value outside the four cases becomes "?",
// which no expected list contains.
const char* StepName(LevelCycleStep s) {
    switch (s) {
        case LevelCycleStep::FirstLoad: return "FirstLoad";
        case LevelCycleStep::Start: return "Start";
        case LevelCycleStep::Complete: return "Complete";
        case LevelCycleStep::Fail: return "Fail";
    }
    return "?";
}

// Builds level templates and a game manager, and writes down everything the manager announces, in
// order, as short words: "state:Idle", "loaded", "started", "complete", "failed", "money",
// "camera:Start", "analytics:Complete".
class GameManagerTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        // The event carries no value, so the handler asks the manager for its state. The recorded
        // word is right only if the manager changes its state before it raises the event.
        Listen(GameManager::OnGameStateChange, [this] { m_Seen.push_back(std::string("state:") + GameStateName(Manager()->GameState())); });
        Listen(GameManager::OnLevelLoaded, [this] { m_Seen.push_back("loaded"); });
        Listen(GameManager::OnLevelStarted, [this] { m_Seen.push_back("started"); });
        Listen(GameManager::OnLevelComplete, [this] { m_Seen.push_back("complete"); });
        Listen(GameManager::OnLevelFailed, [this] { m_Seen.push_back("failed"); });
        Listen(GameManager::OnMoneyUpdate, [this] { m_Seen.push_back("money"); });
        // The installed calls of linked modules are put back afterwards.
        m_InstalledCamera = GameFlowCalls::CameraState();
        m_InstalledAnalytics = GameFlowCalls::Analytics();
        // These two are single slots rather than lists of handlers, so assigning replaces whatever
        // was installed. That is why they are saved first, while the events above need only their
        // tokens.
        GameFlowCalls::CameraState() = [this](LevelCycleStep s) { m_Seen.push_back(std::string("camera:") + StepName(s)); };
        GameFlowCalls::Analytics() = [this](LevelCycleStep s) { m_Seen.push_back(std::string("analytics:") + StepName(s)); };
    }
    void TearDown() override {
        // The handlers capture this fixture and the events are static, so a handler left behind
        // would be called on a destroyed object in a later test.
        for (auto& [event, token] : m_Tokens) event->Remove(token);
        GameFlowCalls::CameraState() = m_InstalledCamera;
        GameFlowCalls::Analytics() = m_InstalledAnalytics;
        GameCoreTest::TearDown();
    }
    std::function<void(LevelCycleStep)> m_InstalledCamera, m_InstalledAnalytics;

    template <class F>
    void Listen(fl::Event<>& e, F f) {
        // The event's address is kept beside its token because a token can be removed only from
        // the event that issued it.
        m_Tokens.emplace_back(&e, e.Add(std::move(f)));
    }

    // Level templates "Level0".. in the template scene, and a manager that wakes with them.
    GameManager* Start(int levels, const char* initState = nullptr) {
        // Templates go into the template scene, which keeps them out of the level count in
        // LevelCopies. With levels = 0 the list stays empty, and the manager still wakes.
        std::vector<fl::Ref<Level>> list;
        for (int i = 0; i < levels; ++i) {
            fl::SceneObject* t = fl::Engine::Get().CreateObject("Level" + std::to_string(i), fl::Engine::Get().TemplateScene());
            list.emplace_back(t->AddComponent<Level>());
        }
        fl::SceneObject* o = Make("GameManager");
        // Inactive while it is being set up: the manager loads its level on waking, so Levels and
        // the initial state must be in place before the object is switched on.
        o->SetActive(false);
        auto* gm = o->AddComponent<GameManager>();
        gm->Levels = list;
        if (initState) {
            std::vector<std::string> errors;
            // Goes through the field reader, as a scene file would, so the test can set a field by
            // its serialized name.
            EXPECT_TRUE(fl::ReadFieldsJson(*gm, nlohmann::json::parse(initState), "test", errors));
        }
        // The manager wakes inside this call, so the first level and its announcements are there
        // when Start returns.
        o->SetActive(true);
        return gm;
    }
    static GameManager* Manager() { return GameManager::Instance(); }
    static StorageManager& Storage() { return *StorageManager::Instance(); }
    static std::string CurrentName() {
        Level* l = Manager()->CurrentLevel.Get();
        return l ? l->GetSceneObject()->Name() : "none";
    }
    // Live level copies in the scene (the replaced one counts until the end of the frame).
    static int LevelCopies() {
        int n = 0;
        // A copy that has been replaced is still alive until the frame ends, so step a frame
        // before expecting 1 after a reload.
        for (Level* l : fl::FindObjectsOfType<Level>()) n += l->IsAlive() ? 1 : 0;
        return n;
    }
    // Hands over the words recorded so far and leaves the list empty, so the next check sees only
    // what happened in between.
    std::vector<std::string> TakeSeen() { return std::exchange(m_Seen, {}); }

    std::vector<std::string> m_Seen;
    std::vector<std::pair<fl::Event<>*, fl::HandlerToken>> m_Tokens;
};

using Seen = std::vector<std::string>;

TEST_F(GameManagerTest, FreshInstallLoadsTheFirstLevelInIdle) {
    // Set to something other than 60 first, so the 60 read below must come from the manager.
    fl::Application::SetTargetFrameRate(-1);
    GameManager* gm = Start(3);
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(gm->ExecutionOrder(), -50);
    EXPECT_EQ(fl::Application::TargetFrameRate(), 60);
    EXPECT_EQ(CurrentName(), "Level0");
    EXPECT_EQ(gm->GameState(), GameStates::Idle);
    // The state was Idle already: only the camera hears of the first load.
    EXPECT_EQ(TakeSeen(), (Seen{"camera:FirstLoad", "loaded"}));
    EXPECT_EQ(LevelCopies(), 1);
    // The copy is a live object of the active scene, not the template.
    EXPECT_EQ(gm->CurrentLevel->GetSceneObject()->GetScene(), fl::Engine::Get().ActiveScene());
    EXPECT_NE(gm->CurrentLevel.Get(), gm->Levels[0].Get());
}

TEST_F(GameManagerTest, CopyStandsAtTheTemplatesPlaceAtTheSceneRoot) {
    fl::SceneObject* t = fl::Engine::Get().CreateObject("Placed", fl::Engine::Get().TemplateScene());
    t->GetTransform()->SetPosition({1, 2, 3});
    t->GetTransform()->SetRotation(fl::Quaternion::Euler({0, 90, 0}));
    // A child below the template shows that the whole subtree is copied, not just the object that
    // holds the Level.
    fl::SceneObject* child = fl::Engine::Get().CreateObject("Ground", fl::Engine::Get().TemplateScene());
    child->GetTransform()->SetParent(t->GetTransform());
    fl::SceneObject* o = Make("GameManager");
    o->SetActive(false);
    auto* gm = o->AddComponent<GameManager>();
    gm->Levels = {t->AddComponent<Level>()};
    o->SetActive(true);

    fl::Transform* copy = gm->CurrentLevel->GetTransform();
    // The copy has no parent, so the position and rotation compared next are the template's world
    // placement.
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->Position(), fl::Vector3(1, 2, 3));
    // Compared as an angle with a small tolerance, since the rotation may pick up rounding on its
    // way through the copy.
    EXPECT_NEAR(fl::Quaternion::Angle(copy->Rotation(), fl::Quaternion::Euler({0, 90, 0})), 0.0f, 1e-3f);
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->GetChild(0)->GetSceneObject()->Name(), "Ground");
}

TEST_F(GameManagerTest, StoredLevelPicksTheTemplateModuloTheCount) {
    struct Case {
        int stored;
        int levels;
        const char* expected;
    };
    // 7 % 5 = 2, 4 % 5 = 4, 5 % 5 = 0 and 2147483647 % 3 = 1; the last case is the largest int,
    // which must still pick a valid template.
    for (Case c : {Case{7, 5, "Level2"}, Case{4, 5, "Level4"}, Case{5, 5, "Level0"}, Case{2147483647, 3, "Level1"}}) {
        // Clears the previous pass's manager and levels. The stored number is written after it and
        // before Start, because the manager reads it on waking.
        fl::Engine::Get().Reset();
        fl::Prefs::SetInt("CurrentLevel", c.stored);
        Start(c.levels);
        EXPECT_EQ(CurrentName(), c.expected) << c.stored << " of " << c.levels;
    }
}

TEST_F(GameManagerTest, StartLevelPlaysAndReports) {
    Start(3);
    TakeSeen();
    Manager()->StartLevel();
    EXPECT_EQ(Manager()->GameState(), GameStates::Playing);
    EXPECT_EQ(TakeSeen(), (Seen{"state:Playing", "camera:Start", "started", "analytics:Start"}));
}

TEST_F(GameManagerTest, WinOnTheLastLevelThenLoadLevelStartsTheFirstAtOnce) {
    // 4 is the last index of five levels. The win stores 5, which is not wrapped in storage; only
    // picking the template wraps it, to 5 % 5 = 0.
    fl::Prefs::SetInt("CurrentLevel", 4);
    Start(5);
    Manager()->StartLevel();
    TakeSeen();
    LogCapture log;
    Manager()->LevelCompleted();
    EXPECT_EQ(Storage().CurrentLevel(), 5);
    EXPECT_EQ(Storage().HighScoreLevel(), 5);
    EXPECT_EQ(Manager()->GameState(), GameStates::GameComplete);
    EXPECT_EQ(log.Count(LogLevel::Info, "LevelComplete"), 1);
    EXPECT_EQ(TakeSeen(), (Seen{"state:GameComplete", "camera:Complete", "complete", "analytics:Complete"}));

    // A Ref rather than a plain pointer, because it turns false once the object is destroyed, and
    // that is checked below.
    fl::Ref<Level> old = Manager()->CurrentLevel;
    Manager()->LoadLevel();
    EXPECT_EQ(CurrentName(), "Level0");
    EXPECT_EQ(Manager()->GameState(), GameStates::Playing);
    // Not a first load: no Idle, no first-load camera, the level starts at once.
    EXPECT_EQ(TakeSeen(), (Seen{"loaded", "state:Playing", "camera:Start", "started", "analytics:Start"}));
    // The old copy goes at the end of the frame.
    EXPECT_TRUE(old);
    EXPECT_TRUE(old->GetSceneObject()->IsPendingDestroy());
    Step();
    EXPECT_FALSE(old);
    EXPECT_EQ(LevelCopies(), 1);
}

TEST_F(GameManagerTest, LoadLevelAfterAFailureReplaysTheSameLevel) {
    fl::Prefs::SetInt("CurrentLevel", 2);
    Start(5);
    Manager()->StartLevel();
    Manager()->LevelFailed();
    // Unlike a win, a failure leaves the stored number alone, which is why the next load picks the
    // same level again.
    EXPECT_EQ(Storage().CurrentLevel(), 2);
    Manager()->LoadLevel();
    EXPECT_EQ(CurrentName(), "Level2");
    EXPECT_EQ(Manager()->GameState(), GameStates::Playing);
}

TEST_F(GameManagerTest, RetryAfterAWinReplaysTheWonLevel) {
    fl::Prefs::SetInt("CurrentLevel", 2);
    Start(5);
    Manager()->StartLevel();
    Manager()->LevelCompleted();
    EXPECT_EQ(Storage().CurrentLevel(), 3);
    // Retry takes one off the stored number and then loads. The win raised it from 2 to 3, so this
    // leads back to level 2.
    Manager()->Retry();
    EXPECT_EQ(Storage().CurrentLevel(), 2);
    EXPECT_EQ(CurrentName(), "Level2");
    EXPECT_EQ(Manager()->GameState(), GameStates::Playing);
}

TEST_F(GameManagerTest, RetryAfterAFailureGoesOneLevelBack) {
    fl::Prefs::SetInt("CurrentLevel", 2);
    Start(5);
    Manager()->StartLevel();
    Manager()->LevelFailed();
    // The same step back as after a win, but a failure has not raised the number first: 2 becomes
    // 1, so the level before the failed one is loaded.
    Manager()->Retry();
    EXPECT_EQ(Storage().CurrentLevel(), 1);
    EXPECT_EQ(CurrentName(), "Level1");
}

TEST_F(GameManagerTest, RetryAndTheAKeyNeverStoreBelowZero) {
    Start(3);
    // The stored number is already 0 here, so both ways of stepping back meet the lower bound.
    Manager()->Retry();
    EXPECT_EQ(Storage().CurrentLevel(), 0);
    EXPECT_EQ(CurrentName(), "Level0");
    fl::InputFeed::KeyDown(fl::KeyCode::A);
    Step();
    EXPECT_EQ(Storage().CurrentLevel(), 0);
    EXPECT_EQ(CurrentName(), "Level0");
}

TEST_F(GameManagerTest, NegativeStoredLevelPlaysLevelZero) {
    fl::Prefs::SetInt("CurrentLevel", -3);
    LogCapture log;
    Start(4);
    EXPECT_EQ(CurrentName(), "Level0");
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "stored level -3 is negative"), 1);
    // It counts as level 0 from here on: a win moves to level 1, a retry stays at 0.
    Manager()->LevelCompleted();
    EXPECT_EQ(Storage().CurrentLevel(), 1);
    // The negative value is put back so that Retry meets it as well: it must store 0, not -4.
    fl::Prefs::SetInt("CurrentLevel", -3);
    Manager()->Retry();
    EXPECT_EQ(Storage().CurrentLevel(), 0);
    EXPECT_EQ(CurrentName(), "Level0");
}

TEST_F(GameManagerTest, EmptyLevelListLogsAnErrorAndCreatesNothing) {
    LogCapture log;
    GameManager* gm = Start(0);
    EXPECT_EQ(log.Count(LogLevel::Error, "GameManager: the Levels list is empty; no level was created"), 1);
    EXPECT_FALSE(gm->CurrentLevel);
    EXPECT_EQ(LevelCopies(), 0);
    // A failed load announces nothing, so listeners never hear "loaded" without a level being
    // there.
    EXPECT_EQ(TakeSeen(), Seen{});
    // Later loads fail the same way and still do not throw or create anything.
    gm->LoadLevel();
    gm->Retry();
    // One error each from waking, LoadLevel and Retry.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Levels list is empty"), 3);
    EXPECT_EQ(LevelCopies(), 0);
}

TEST_F(GameManagerTest, MissingTemplateKeepsTheCurrentLevel) {
    struct Case {
        const char* name;
        void (*load)(GameManager& gm);
    };
    // Both ways of loading have to refuse a missing template before they give up the current
    // level, so the same checks run on each.
    const Case cases[] = {
        {"LoadLevel", [](GameManager& gm) { gm.LoadLevel(); }},
        {"LoadLevelCoroutine", [](GameManager& gm) { gm.StartRoutine(gm.LoadLevelCoroutine()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameManager* gm = Start(2);
        // Only the second template goes. The first was copied on waking, so a level is already
        // standing when the failing load comes.
        fl::DestroyImmediate(gm->Levels[1]->GetSceneObject());
        fl::Ref<Level> current = gm->CurrentLevel;
        TakeSeen();
        LogCapture log;
        // Raises the stored number from 0 to 1, so the load that follows asks for Levels[1].
        gm->LevelCompleted();
        c.load(*gm);
        // The routine version replaces the level only at the end of a frame, so frames must pass
        // before the outcome can be judged.
        Step(2);
        EXPECT_EQ(log.Count(LogLevel::Error, "GameManager: Levels[1] is none; no level was created"), 1);
        EXPECT_EQ(gm->CurrentLevel, current);
        EXPECT_TRUE(current && current->IsAlive());
        // The number survives Restart; left at 1, it would make the next pass wake on Levels[1]
        // instead of Levels[0].
        Storage().SetCurrentLevel(0);
    }
}

TEST_F(GameManagerTest, WritingTheSameStateRaisesNothing) {
    GameManager* gm = Start(1);
    TakeSeen();
    // Idle is the state after the first load, so this write changes nothing and must stay silent.
    gm->SetGameState(GameStates::Idle);
    EXPECT_EQ(TakeSeen(), Seen{});
    gm->SetGameState(GameStates::Paused);
    gm->SetGameState(GameStates::Paused);
    EXPECT_EQ(TakeSeen(), Seen{"state:Paused"});
}

TEST_F(GameManagerTest, InitialStatePlayingIsEnteredThenTheFirstLoadGoesIdle) {
    // The value 1 is Playing. It is entered on waking and announced, and the first load then moves
    // the state to Idle, which is announced too.
    Start(2, R"({"initGameState": 1})");
    EXPECT_EQ(TakeSeen(), (Seen{"state:Playing", "state:Idle", "camera:FirstLoad", "loaded"}));
    EXPECT_EQ(Manager()->GameState(), GameStates::Idle);
}

TEST_F(GameManagerTest, RepeatedFailuresChangeTheStateOnceAndReportEachTime) {
    Start(2);
    Manager()->StartLevel();
    TakeSeen();
    Manager()->LevelFailed();
    Manager()->LevelFailed();
    // The second failure finds GameOver already set, so only the state word is missing from its
    // share of the list.
    EXPECT_EQ(TakeSeen(), (Seen{"state:GameOver", "camera:Fail", "failed", "analytics:Fail", "camera:Fail", "failed",
                                "analytics:Fail"}));
    EXPECT_EQ(Storage().CurrentLevel(), 0);
    // Two wins in a row raise the stored level twice.
    Manager()->LevelCompleted();
    // The number rises even though the state is already GameComplete: 0, 1, 2.
    Manager()->LevelCompleted();
    EXPECT_EQ(Storage().CurrentLevel(), 2);
}

TEST_F(GameManagerTest, KeyCCompletesTheLevelAtOnceFromIdle) {
    Start(3);
    TakeSeen();
    LogCapture log;
    // No StartLevel before this: the key works from Idle as well as during play.
    fl::InputFeed::KeyDown(fl::KeyCode::C);
    Step();
    EXPECT_EQ(Storage().CurrentLevel(), 1);
    EXPECT_EQ(Manager()->GameState(), GameStates::GameComplete);
    EXPECT_EQ(log.Count(LogLevel::Info, "LevelComplete"), 1);
    // Held down, the key does not act again.
    Step();
    // A second win would have stored 2.
    EXPECT_EQ(Storage().CurrentLevel(), 1);
}

TEST_F(GameManagerTest, DeveloperKeysSkipAndReloadAsFirstLoads) {
    struct Case {
        fl::KeyCode key;
        int storedAfter;
        const char* level;
    };
    // From a stored 2, E goes up to 3, A goes down to 1 and R loads 2 again.
    for (Case c : {Case{fl::KeyCode::E, 3, "Level3"}, Case{fl::KeyCode::A, 1, "Level1"}, Case{fl::KeyCode::R, 2, "Level2"}}) {
        fl::Engine::Get().Reset();
        fl::Prefs::SetInt("CurrentLevel", 2);
        Start(5);
        Manager()->StartLevel();
        TakeSeen();
        fl::InputFeed::KeyDown(c.key);
        Step();
        EXPECT_EQ(Storage().CurrentLevel(), c.storedAfter);
        EXPECT_EQ(CurrentName(), c.level);
        // A level existed, so this is not a first load: it starts at once in Playing.
        EXPECT_EQ(Manager()->GameState(), GameStates::Playing);
        // No state word here, because the manager was already Playing when the key was pressed.
        EXPECT_EQ(TakeSeen(), (Seen{"loaded", "camera:Start", "started", "analytics:Start"}));
        // Released and stepped, so the key is up before the next pass begins.
        fl::InputFeed::KeyUp(c.key);
        Step();
    }
}

TEST_F(GameManagerTest, OnlyTheFirstMatchingKeyActsInOneFrame) {
    fl::Prefs::SetInt("CurrentLevel", 1);
    Start(5);
    fl::InputFeed::KeyDown(fl::KeyCode::C);
    fl::InputFeed::KeyDown(fl::KeyCode::R);
    fl::InputFeed::KeyDown(fl::KeyCode::E);
    Step();
    // E wins: the stored level moves up once and no win is recorded.
    EXPECT_EQ(Storage().CurrentLevel(), 2);
    EXPECT_EQ(CurrentName(), "Level2");
    EXPECT_NE(Manager()->GameState(), GameStates::GameComplete);
}

TEST_F(GameManagerTest, UpdateMoneyAddsToTheStoredMoney) {
    GameManager* gm = Start(1);
    gm->MoneyEarningAmount = 10;
    fl::Prefs::SetFloat("PlayerMoney", 2.5f);
    std::vector<float> storageEvents;
    // The handler holds a reference to the local list and the event is static, so it has to be
    // removed before the test returns.
    fl::HandlerToken t = StorageManager::OnMoneyAmountChanged.Add([&](float v) { storageEvents.push_back(v); });
    TakeSeen();
    // Without an argument the manager's own amount is used: 2.5 + 10 = 12.5.
    gm->UpdateMoney();
    EXPECT_EQ(Storage().PlayerMoney(), 12.5f);
    EXPECT_EQ(TakeSeen(), Seen{"money"});
    // An argument replaces that amount instead of adding to it, and the total may go below zero:
    // 12.5 - 200 = -187.5.
    gm->UpdateMoney(-200);
    EXPECT_EQ(Storage().PlayerMoney(), -187.5f);
    EXPECT_EQ(TakeSeen(), Seen{"money"});
    EXPECT_EQ(storageEvents, (std::vector<float>{12.5f, -187.5f}));
    StorageManager::OnMoneyAmountChanged.Remove(t);
}

TEST_F(GameManagerTest, LoadLevelCoroutineReplacesTheLevelAtTheEndOfTheFrame) {
    GameManager* gm = Start(3);
    gm->LevelCompleted();
    fl::Ref<Level> old = gm->CurrentLevel;
    TakeSeen();
    gm->StartRoutine(gm->LoadLevelCoroutine());
    // The routine's first part runs inside StartRoutine: the old level is marked at once, but
    // nothing is announced until the frame ends.
    EXPECT_TRUE(old->GetSceneObject()->IsPendingDestroy());
    EXPECT_EQ(TakeSeen(), Seen{});
    Step();
    EXPECT_FALSE(old);
    EXPECT_EQ(CurrentName(), "Level1");
    // The win left the state at GameComplete, so entering Playing is a change and is announced.
    EXPECT_EQ(TakeSeen(), (Seen{"loaded", "state:Playing", "camera:Start", "started", "analytics:Start"}));
}

TEST_F(GameManagerTest, UiControlsReachTheEntryPointsByName) {
    GameManager* gm = Start(2);
    // Invoke finds a method by its text name, so renaming one of these entry points without its
    // registration would fail here and not at compile time.
    EXPECT_TRUE(fl::TypeRegistry::Get().Invoke(*gm, "StartLevel"));
    EXPECT_EQ(gm->GameState(), GameStates::Playing);
    EXPECT_TRUE(fl::TypeRegistry::Get().Invoke(*gm, "LevelCompleted"));
    EXPECT_TRUE(fl::TypeRegistry::Get().Invoke(*gm, "LoadLevel"));
    EXPECT_EQ(CurrentName(), "Level1");
    EXPECT_TRUE(fl::TypeRegistry::Get().Invoke(*gm, "Retry"));
    EXPECT_EQ(CurrentName(), "Level0");
}

TEST_F(GameManagerTest, ProgressSurvivesARestart) {
    Start(4);
    Manager()->StartLevel();
    Manager()->LevelCompleted();
    Manager()->UpdateMoney(25);

    // Closing the store means that the values checked below must be read back from the scratch
    // folder.
    Restart();
    Start(4);
    EXPECT_EQ(CurrentName(), "Level1");
    // Idle rather than Playing: the emptied world has no current level, so this counts as a first
    // load again.
    EXPECT_EQ(Manager()->GameState(), GameStates::Idle);
    EXPECT_EQ(Storage().HighScoreLevel(), 1);
    EXPECT_EQ(Storage().PlayerMoney(), 25.0f);
}

}  // namespace
