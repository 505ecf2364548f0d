/*
 * Exercises three ways of reaching one shared object through a static Instance() call. With
 * Singleton the first component to wake wins and a missing one is created on demand; with
 * MonoSingleton the last to wake wins and a missing one is an error; SingletonAsset looks among
 * loaded assets and then asks a resource finder. Small probe types expose what the bases keep
 * protected. Log counts are checked as closely as the pointers, because they tell whether a call
 * searched, created or just returned the registered instance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Register.h"
#include "game/core/DebugManager.h"
#include "game/core/GameConfig.h"
#include "game/core/MonoSingleton.h"
#include "game/core/Singleton.h"
#include "game/core/SingletonAsset.h"
#include "game/core/StorageManager.h"
#include "game/core/GameCoreFixture.h"
#include "engine/core/Fields.h"

namespace {

// Shows what the base keeps protected.
class ProbeSingleton : public Singleton<ProbeSingleton> {
    FL_OBJECT(ProbeSingleton, Singleton<ProbeSingleton>)
public:
    // The flag is set on a losing duplicate while it wakes, before its object is really gone, so
    // it can be read within the same frame.
    bool Destroyed() const { return m_IsDestroyed; }
    // Stays at 0 on a duplicate, which the base turns away before raising the event.
    int awakeEvents = 0;

protected:
    void OnAwakeEvent() override { ++awakeEvents; }
};
FL_REGISTER(ProbeSingleton)

class ProbeMono : public OrvaneLibrary::Core::MonoSingleton<ProbeMono> {
    FL_OBJECT(ProbeMono, OrvaneLibrary::Core::MonoSingleton<ProbeMono>)
public:
    // Counted per component: one that is later replaced as the instance still keeps its own count
    // of 1.
    int inits = 0;

protected:
    void Init() override { ++inits; }
};
FL_REGISTER(ProbeMono)

class ProbeAsset : public SingletonAsset<ProbeAsset> {
    FL_OBJECT(ProbeAsset, SingletonAsset<ProbeAsset>)
};
FL_REGISTER(ProbeAsset)

// Asks for the singleton while waking, before components of the default order have woken.
class EarlyCaller : public fl::Behaviour {
    FL_OBJECT(EarlyCaller, fl::Behaviour)
public:
    int ExecutionOrder() const override { return -10; }
    // At this moment the singleton sits in the scene but has not registered, so Instance() has to
    // find it by searching.
    void Wake() override { seen = ProbeSingleton::Instance(); }
    ProbeSingleton* seen = nullptr;
};
FL_REGISTER(EarlyCaller)

using flow::test::GameCoreTest;
using fl::LogCapture;
using fl::LogLevel;

class SingletonTest : public GameCoreTest {};

// The first to wake takes the slot. The second finds it taken, flags itself and destroys its whole
// scene object, not just the component.
TEST_F(SingletonTest, SecondComponentDestroysItsOwnObjectWithoutAwakeEvent) {
    fl::SceneObject* first = Make("First");
    auto* a = first->AddComponent<ProbeSingleton>();
    fl::SceneObject* second = Make("Second");
    auto* b = second->AddComponent<ProbeSingleton>();

    EXPECT_EQ(ProbeSingleton::Instance(), a);
    EXPECT_FALSE(a->Destroyed());
    EXPECT_EQ(a->awakeEvents, 1);
    EXPECT_TRUE(b->Destroyed());
    EXPECT_EQ(b->awakeEvents, 0);
    // The Ref turns false once its object is gone, where the raw pointer would dangle. Destruction
    // is deferred, so it takes the Step below to show.
    fl::Ref<fl::SceneObject> secondRef(second);
    Step();
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(fl::IsLive(first));
}

TEST_F(SingletonTest, TwoStorageManagersKeepTheFirst) {
    auto* a = Make("A")->AddComponent<StorageManager>();
    fl::SceneObject* second = Make("B");
    second->AddComponent<StorageManager>();
    // No Step has run since the second component woke, so its object still exists and is merely
    // marked.
    EXPECT_TRUE(second->IsPendingDestroy());
    EXPECT_EQ(StorageManager::Instance(), a);
}

TEST_F(SingletonTest, InstanceCreatesOneHolderAndLogsOnce) {
    // Asked before Instance(), because that call would itself create the holder and change the
    // answer.
    EXPECT_TRUE(StorageManager::IsInstanceNull());
    LogCapture log;
    StorageManager* made = StorageManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSceneObject()->Name(), "[Singleton] StorageManager");
    EXPECT_EQ(log.Count(LogLevel::Info, "[Singleton] An instance of 'StorageManager' was created: "
                                        "[Singleton] StorageManager (SceneObject)"),
              1);
    EXPECT_EQ(StorageManager::Instance(), made);
    EXPECT_EQ(StorageManager::Instance(), made);
    // The total shows that the two repeated calls logged nothing at any level; the count above
    // covers just the one text.
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(fl::FindObjectsOfType<StorageManager>().size(), 1u);
    EXPECT_FALSE(StorageManager::IsInstanceNull());
}

TEST_F(SingletonTest, IsInstanceNullNeverCreates) {
    EXPECT_TRUE(ProbeSingleton::IsInstanceNull());
    EXPECT_TRUE(fl::FindObjectsOfType<ProbeSingleton>().empty());
    // A root count of 0 also rules out a holder object left behind without its component.
    EXPECT_EQ(fl::Engine::Get().ActiveScene()->RootCount(), 0);
}

TEST_F(SingletonTest, SearchThatFindsAnInstanceLogsOnlyWhenItsLogsAreOn) {
    for (bool logsOn : {false, true}) {
        // Without a fresh engine, the singleton registered in the first pass would answer the
        // second one without a search.
        fl::Engine::Get().Reset();
        // The caller wakes first (lower execution order) and asks before the singleton has woken.
        fl::SceneObject* root = Make("Root");
        // The inactive root holds back Wake for both children, so they can be set up in peace and
        // then woken in one activation, in execution order.
        root->SetActive(false);
        fl::SceneObject* callerObject = Make("Caller");
        callerObject->GetTransform()->SetParent(root->GetTransform());
        auto* caller = callerObject->AddComponent<EarlyCaller>();
        fl::SceneObject* holder = Make("Manager");
        holder->GetTransform()->SetParent(root->GetTransform());
        auto* probe = holder->AddComponent<ProbeSingleton>();
        // Has to be set before the root is activated, since the search that reads the switch runs
        // inside SetActive.
        probe->SetIsSingletonLogsEnabled(logsOn);

        LogCapture log;
        root->SetActive(true);
        EXPECT_EQ(caller->seen, probe);
        EXPECT_EQ(log.Count(LogLevel::Info, "[Singleton] Found instance of 'ProbeSingleton': Manager"), logsOn ? 1 : 0);
        // Being found early must not make the probe take itself for a duplicate when its own turn
        // to wake comes: it gets its event once and lives on.
        EXPECT_EQ(probe->awakeEvents, 1);
        EXPECT_FALSE(probe->Destroyed());
        // Registered now: later calls do not search and log nothing more.
        log.Clear();
        EXPECT_EQ(ProbeSingleton::Instance(), probe);
        EXPECT_EQ(log.Entries().size(), 0u);
    }
}

TEST_F(SingletonTest, DestroyedInstanceIsSearchedForAgainAndRecreated) {
    StorageManager* first = StorageManager::Instance();
    // The id is kept instead of the pointer: a new object may reuse the freed address, so
    // comparing addresses could report a match by chance.
    const int firstId = first->InstanceId();
    fl::Destroy(first->GetSceneObject());
    Step();
    EXPECT_TRUE(StorageManager::IsInstanceNull());
    LogCapture log;
    StorageManager* second = StorageManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->InstanceId(), firstId);
    EXPECT_EQ(log.CountContaining(LogLevel::Info, "was created"), 1);
}

TEST_F(SingletonTest, DontDestroyLoadMovesToTheRootAndSurvivesASceneLoad) {
    fl::SceneObject* parent = Make("Parent");
    parent->SetActive(false);
    fl::SceneObject* child = Make("Child");
    child->GetTransform()->SetParent(parent->GetTransform());
    auto* probe = child->AddComponent<ProbeSingleton>();
    // Takes effect as the component wakes, so it is set while the inactive parent still holds that
    // back.
    probe->DontDestroyLoad = true;
    parent->SetActive(true);

    // The move to the root is what saves the child: left under Parent, it would go down with it
    // when the scene is unloaded.
    EXPECT_EQ(child->GetTransform()->Parent(), nullptr);
    EXPECT_TRUE(child->SurvivesSceneLoads());
    fl::Ref<fl::SceneObject> parentRef(parent);
    fl::Scene* game = fl::Engine::Get().CreateScene("Game", 1);
    fl::Engine::Get().SetActiveScene(game);
    // The front scene is the one that holds Parent, as "Game" was created later. The parent's Ref
    // turning false below shows that the unload really took place, which gives the probe's
    // survival its meaning.
    fl::Engine::Get().UnloadScene(fl::Engine::Get().Scenes().front());
    Step();
    EXPECT_TRUE(fl::IsLive(probe));
    EXPECT_FALSE(parentRef);
    EXPECT_EQ(ProbeSingleton::Instance(), probe);
}

TEST_F(SingletonTest, FreshHolderDoesNotSurviveSceneLoads) {
    StorageManager* made = StorageManager::Instance();
    // A holder made on demand keeps the field's default of false, so code that needs it to outlive
    // a scene must ask for that itself.
    EXPECT_FALSE(made->DontDestroyLoad);
    EXPECT_FALSE(made->GetSceneObject()->SurvivesSceneLoads());
}

TEST_F(SingletonTest, AfterQuittingNoHolderIsCreated) {
    Make("Manager")->AddComponent<ProbeSingleton>();
    fl::Application::NotifyQuit();
    EXPECT_TRUE(ProbeSingleton::IsQuitting());
    fl::Engine::Get().Reset();  // teardown destroys the instance

    LogCapture log;
    // The quitting flag outlasts the Reset above. It makes Instance() warn and return null where
    // it would otherwise build a new holder during shutdown.
    EXPECT_EQ(ProbeSingleton::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "[Singleton] IsQuitting Instance 'ProbeSingleton' is null, returning."), 1);
    EXPECT_TRUE(fl::FindObjectsOfType<ProbeSingleton>().empty());

    // A new run: a component that wakes clears the flag.
    auto* fresh = Make("Manager")->AddComponent<ProbeSingleton>();
    EXPECT_FALSE(ProbeSingleton::IsQuitting());
    EXPECT_EQ(ProbeSingleton::Instance(), fresh);
}

class MonoSingletonTest : public GameCoreTest {};

// The opposite of Singleton: waking replaces the registered instance, and the earlier component
// stays alive and initialised.
TEST_F(MonoSingletonTest, LastToWakeIsTheInstanceAndBothInit) {
    auto* a = Make("A")->AddComponent<ProbeMono>();
    auto* b = Make("B")->AddComponent<ProbeMono>();
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(b->inits, 1);
    EXPECT_EQ(ProbeMono::Instance(), b);
    EXPECT_TRUE(fl::IsLive(a));
}

TEST_F(MonoSingletonTest, MissingInstanceLogsIsNull) {
    // Two rounds show that the error is repeated for each failed call and that the first call did
    // not create an instance.
    for (int round = 0; round < 2; ++round) {
        LogCapture log;
        EXPECT_EQ(ProbeMono::Instance(), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error, "ProbeMono is NULL"), 1);
    }
    // Destroyed instance: the same error until another wakes.
    fl::SceneObject* o = Make("A");
    o->AddComponent<ProbeMono>();
    // Needs no Step, unlike Destroy, so the instance is already gone at the next call.
    fl::DestroyImmediate(o);
    LogCapture log;
    EXPECT_EQ(ProbeMono::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "ProbeMono is NULL"), 1);
}

TEST_F(MonoSingletonTest, DebugManagerRegistersItself) {
    auto* d = Make("Debug")->AddComponent<DebugManager>();
    EXPECT_EQ(DebugManager::Instance(), d);
}

class SingletonAssetTest : public GameCoreTest {
protected:
    void TearDown() override {
        // The finder is set through a static call and would outlast the test, handing its assets
        // to later ones.
        SingletonAssetLookup::SetResourceFinder(nullptr);
        GameCoreTest::TearDown();
    }
};

// Full message texts: a change of wording in the lookup has to be made here too.
const char* kTwoAssets = "[SingletonAsset] There is more than one object of type ProbeAsset; the first one is used.";
const char* kNoAsset =
    "[SingletonAsset] Something is wrong: no object of type ProbeAsset can be found. Place the asset where the "
    "resource lookup can load it.";

// Constructing an asset is enough to make it count as loaded. The error comes once for two calls
// because the second call gets the remembered asset and does not look again.
TEST_F(SingletonAssetTest, TwoLoadedAssetsGiveTheFirstAndOneError) {
    auto first = std::make_unique<ProbeAsset>();
    auto second = std::make_unique<ProbeAsset>();
    LogCapture log;
    EXPECT_EQ(ProbeAsset::Instance(), first.get());
    EXPECT_EQ(ProbeAsset::Instance(), first.get());
    EXPECT_EQ(log.Count(LogLevel::Error, kTwoAssets), 1);
    EXPECT_EQ(log.Entries().size(), 1u);
}

// A miss is not remembered, so two calls search twice and give two errors.
TEST_F(SingletonAssetTest, NoAssetAnywhereLogsOnEveryCall) {
    LogCapture log;
    EXPECT_EQ(ProbeAsset::Instance(), nullptr);
    EXPECT_EQ(ProbeAsset::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, kNoAsset), 2);
}

TEST_F(SingletonAssetTest, UnloadedAssetIsLookedUpAgainAndResourcesAreTheFallback) {
    // Static so that the lambda can use it without a capture. It therefore has to be reset by hand
    // at the end, or the asset would still be loaded when later tests run.
    static std::unique_ptr<ProbeAsset> s_Resource;
    {
        auto loaded = std::make_unique<ProbeAsset>();
        EXPECT_EQ(ProbeAsset::Instance(), loaded.get());
    }
    // Gone from memory: the next call falls back to the resource lookup.
    SingletonAssetLookup::SetResourceFinder([](std::string_view type) -> std::vector<fl::Object*> {
        if (type != "ProbeAsset") return {};
        if (!s_Resource) s_Resource = std::make_unique<ProbeAsset>();
        return {s_Resource.get()};
    });
    LogCapture log;
    // Creating the resource makes it a loaded asset too; either path gives the same single asset.
    ProbeAsset* found = ProbeAsset::Instance();
    EXPECT_EQ(found, s_Resource.get());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    s_Resource.reset();
}

TEST_F(SingletonAssetTest, GameConfigHoldsItsSettings) {
    auto config = std::make_unique<GameConfig>();
    EXPECT_EQ(GameConfig::Instance(), config.get());
    nlohmann::json j = fl::WriteFieldsJson(*config);
    // Empty settings are written as empty objects, not left out, so both keys must be present.
    EXPECT_EQ(j, (nlohmann::json{{"GameSettings", nlohmann::json::object()},
                                 {"CharacterSettings", nlohmann::json::object()}}));
}

}  // namespace
