/*
 * Runs scene loading against a temporary asset root whose build list names four scenes, with no
 * file behind the third. The Stage components in those scenes append their wake, tick and destroy
 * steps to one shared log, and the tests compare that log with the expected order. Loads are asked
 * for either between frames or from inside a callback, and Step then runs the frames in which the
 * deferred ones take effect. The fixture has to set the root and write the list before reloading
 * it, because indexes are resolved through that list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Register.h"
#include "engine/scene/SceneManager.h"
#include "support/EngineTest.h"

namespace fl::test {
namespace {

// Shared by all Stage objects and outlives each test, so SetUp clears it. Tests also clear it
// halfway to look at a single frame.
std::vector<std::string> g_Events;

// Logs its steps; may ask for a scene load in its first frame, like a start-up scene's loader.
class Stage : public Behaviour {
    FL_OBJECT(Stage, Behaviour)
public:
    // The keys are those used under "fields" in the scene files below. A key left out there keeps
    // the member's default, so Splash neither survives nor loads anything.
    template <class V>
    void Fields(V& v) {
        v("Order", Order);
        v("LoadOnBegin", LoadOnBegin);
        v("Survive", Survive);
        v("LoadOnWake", LoadOnWake);
    }
    int Order = 0;
    // A negative value means no load, since 0 is a valid build index.
    int LoadOnBegin = -1;
    bool Survive = false;
    int LoadOnWake = -1;

    // Lower values run first: GameManager at -50 wakes and ticks before UI at -45, although UI
    // comes first in its file.
    int ExecutionOrder() const override { return Order; }
    void Wake() override {
        g_Events.push_back(GetSceneObject()->Name() + ".wake");
        // Done in Wake, so the object has already left its scene by the time a load made between
        // frames returns.
        if (Survive) SurviveSceneLoads(GetSceneObject());
        if (LoadOnWake >= 0) SceneManager::LoadScene(LoadOnWake);
    }
    void Begin() override {
        if (LoadOnBegin >= 0) {
            SceneManager::LoadScene(LoadOnBegin);
            // Logged after LoadScene returns. In the expected log it stands before the old scene's
            // last ticks and its destroy, which shows that the call only queued the load.
            g_Events.push_back(GetSceneObject()->Name() + ".asked");
        }
    }
    void Tick() override { g_Events.push_back(GetSceneObject()->Name() + ".tick"); }
    void OnDestroyed() override { g_Events.push_back(GetSceneObject()->Name() + ".destroy"); }
};
FL_REGISTER(Stage)

class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Events.clear();
        // Kept so that TearDown can put back the root that was set before the test.
        m_OldRoot = AssetDatabase::Root();
        AssetDatabase::SetRoot(m_Dir.Path());
        Write("build.json", R"({"scenes": ["scenes/Startup.scene.json", "scenes/Game.scene.json", "scenes/Missing.scene.json",
                                         "scenes/Again.scene.json"]})");
        // Index 3 is this scene's own place in the build list, so each wake asks for the same
        // scene again.
        Write("scenes/Again.scene.json",
              R"({"objects": [{"name": "Again", "components": [{"type": "Stage", "fields": {"LoadOnWake": 3}}]}]})");
        Write("scenes/Startup.scene.json", R"({"objects": [
            {"name": "Loader", "components": [{"type": "Stage", "fields": {"LoadOnBegin": 1, "Survive": true}}]},
            {"name": "Splash", "components": [{"type": "Stage"}]}]})");
        Write("scenes/Game.scene.json", R"({"objects": [
            {"name": "UI", "components": [{"type": "Stage", "fields": {"Order": -45}}]},
            {"name": "GameManager", "components": [{"type": "Stage", "fields": {"Order": -50}}]}]})");
        SceneManager::ReloadBuildList();
    }
    void TearDown() override {
        AssetDatabase::SetRoot(m_OldRoot);
        // The root is restored first, so the reload looks there and not in the temporary folder.
        SceneManager::ReloadBuildList();
        EngineTest::TearDown();
    }
    void Write(const std::string& path, std::string_view text) {
        std::filesystem::create_directories(std::filesystem::path(m_Dir.File(path)).parent_path());
        TempDir::WriteBytes(m_Dir.File(path), text);
    }
    static std::vector<std::string> Names(Scene* s) {
        std::vector<std::string> out;
        for (SceneObject* o : s->RootObjects()) out.push_back(o->Name());
        return out;
    }
    TempDir m_Dir;
    std::string m_OldRoot;
};

TEST_F(SceneManagerTest, BuildListGivesTheIndexes) {
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 4);
    EXPECT_EQ(SceneManager::ScenePathByBuildIndex(1), "scenes/Game.scene.json");
    // Valid indexes are 0 to 3. Both 4, the first one past the end, and -1 give an empty path.
    EXPECT_EQ(SceneManager::ScenePathByBuildIndex(4), "");
    EXPECT_EQ(SceneManager::ScenePathByBuildIndex(-1), "");
}

TEST_F(SceneManagerTest, LoadAskedDuringAFrameHappensAtItsEnd) {
    // No frame is running here, so the load is complete on return and the active scene can be
    // checked without a Step.
    SceneManager::LoadScene(0);
    Scene* startup = SceneManager::GetActiveScene();
    EXPECT_EQ(startup->Name(), "Startup");
    EXPECT_EQ(startup->BuildIndex(), 0);
    EXPECT_EQ(Names(startup), (std::vector<std::string>{"Splash"}));  // the loader moved to the surviving scene

    g_Events.clear();
    Step();
    // The frame ends with the old scene; the new one wakes in execution order across its roots.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"Loader.asked", "Loader.tick", "Splash.tick", "Splash.destroy",
                                                  "GameManager.wake", "UI.wake"}));
    Scene* game = SceneManager::GetActiveScene();
    EXPECT_EQ(game->Name(), "Game");
    EXPECT_EQ(game->BuildIndex(), 1);
    EXPECT_EQ(game->Path(), "scenes/Game.scene.json");
    // The old Scene object is still asked after its unload, so the pointer has to stay usable
    // beyond that point.
    EXPECT_FALSE(startup->IsLoaded());
    EXPECT_NE(Engine::Get().Find("Loader"), nullptr);
    EXPECT_EQ(Engine::Get().Find("Splash"), nullptr);

    g_Events.clear();
    Step();
    // The survivor's order is 0, so it ticks after -50 and -45. There is no second "Loader.asked",
    // because Begin does not run again after the scene change.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"GameManager.tick", "UI.tick", "Loader.tick"}));
}

TEST_F(SceneManagerTest, AsyncLoadWaitsForActivationAtAFrameBoundary) {
    auto op = SceneManager::LoadSceneAsync(1);
    op->SetAllowSceneActivation(false);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(op->Progress(), 0);
    // Several frames pass to show that the hold does not run out. Progress stays at 0.9 until
    // activation is allowed.
    Step(3);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_TRUE(g_Events.empty());  // built, but nothing woke
    EXPECT_EQ(Engine::Get().Find("GameManager"), nullptr);

    op->SetAllowSceneActivation(true);
    // Allowing activation does not switch scenes by itself; that happens in the next frame.
    EXPECT_FALSE(op->IsDone());
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Progress(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Game");
    EXPECT_EQ(g_Events, (std::vector<std::string>{"GameManager.wake", "UI.wake"}));

    // A plain load asked after a held one waits for it.
    auto held = SceneManager::LoadSceneAsync(0);
    held->SetAllowSceneActivation(false);
    SceneManager::LoadScene(1);
    Step();
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Game");
    held->SetAllowSceneActivation(true);
    // One frame carries out both loads in the order they were asked. Game was active before as
    // well, so it is the finished operation that shows startup had its turn.
    Step();
    EXPECT_TRUE(held->IsDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Game");  // startup, then the queued game scene
    EXPECT_EQ(SceneManager::GetActiveScene()->BuildIndex(), 1);
}

TEST_F(SceneManagerTest, ASceneThatLoadsItselfLoadsOncePerFrame) {
    auto count = [] { return std::count(g_Events.begin(), g_Events.end(), "Again.wake"); };
    SceneManager::LoadScene(3);
    // The load asked for in Wake is deferred even though no frame is running. If it ran at once,
    // each wake would start another load without end.
    EXPECT_EQ(count(), 1);
    Step();
    EXPECT_EQ(count(), 2);
    Step();
    EXPECT_EQ(count(), 3);
    // Each load replaces the previous copy, so three wakes still leave one root object.
    EXPECT_EQ(SceneManager::GetActiveScene()->RootCount(), 1);
}

TEST_F(SceneManagerTest, BadIndexesAndFilesKeepTheCurrentScene) {
    SceneManager::LoadScene(1);
    Scene* game = SceneManager::GetActiveScene();
    LogCapture log;
    SceneManager::LoadScene(7);
    EXPECT_TRUE(log.Has(LogLevel::Error, "LoadScene: build index 7 is not in the build list (4 scenes)"));
    auto op = SceneManager::LoadSceneAsync(-1);
    // A bad index still returns an operation, already done, so a caller waiting on it does not
    // hang.
    EXPECT_TRUE(op->IsDone());
    // Index 2 is in the list but its file was never written, so this fails at reading and not at
    // the range check.
    SceneManager::LoadScene(2);
    EXPECT_TRUE(log.Has(LogLevel::Error, "LoadScene: scenes/Missing.scene.json: no such file"));
    // Comparing the pointer shows that the same scene stayed, not a freshly loaded copy of it.
    EXPECT_EQ(SceneManager::GetActiveScene(), game);
    EXPECT_TRUE(game->IsLoaded());

    // Valid JSON of the wrong shape. The list becomes empty instead of keeping the four earlier
    // entries.
    Write("build.json", R"({"scenes": "oops"})");
    SceneManager::ReloadBuildList();
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Build list: build.json: expected {\"scenes\": [paths]}"));
}

}  // namespace
}  // namespace fl::test
