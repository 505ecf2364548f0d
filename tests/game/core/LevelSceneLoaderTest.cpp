/*
 * Checks that a SceneLoader in the start scene moves on to the game scene by itself and survives
 * the switch. The fixture writes a small asset tree, points the asset database at it and reloads
 * the build list; the test then loads scene 0 and steps the engine. Asset root and build list are
 * shared beyond one test, so TearDown restores both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/SceneLoader.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace {

class LevelSceneLoaderTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_OldRoot = fl::AssetDatabase::Root();
        fl::AssetDatabase::SetRoot(m_Dir.Path());
        // The order gives the build index: Startup is 0 and Game is 1.
        Write("build.json", R"({"scenes": ["scenes/Startup.scene.json", "scenes/Game.scene.json"]})");
        Write("scenes/Startup.scene.json",
              R"({"objects": [{"name": "Loader", "components": [{"type": "SceneLoader"}]}, {"name": "Splash"}]})");
        Write("scenes/Game.scene.json", R"({"objects": [{"name": "Ground"}]})");
        fl::SceneManager::ReloadBuildList();
    }
    void TearDown() override {
        // The root goes back first, because the list is reloaded from the current root.
        fl::AssetDatabase::SetRoot(m_OldRoot);
        fl::SceneManager::ReloadBuildList();
        EngineTest::TearDown();
    }
    void Write(const std::string& path, std::string_view text) {
        std::filesystem::create_directories(std::filesystem::path(m_Dir.File(path)).parent_path());
        fl::test::TempDir::WriteBytes(m_Dir.File(path), text);
    }
    fl::test::TempDir m_Dir;
    std::string m_OldRoot;
};

TEST_F(LevelSceneLoaderTest, SwitchesToTheGameSceneAndStaysAlive) {
    fl::SceneManager::LoadScene(0);
    fl::SceneObject* loader = fl::Engine::Get().Find("Loader");
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->SurvivesSceneLoads());
    Step();
    EXPECT_EQ(fl::SceneManager::GetActiveScene()->BuildIndex(), 1);
    EXPECT_NE(fl::Engine::Get().Find("Ground"), nullptr);
    // Splash shows that the old scene was really unloaded and not just added to.
    EXPECT_EQ(fl::Engine::Get().Find("Splash"), nullptr);
    ASSERT_NE(fl::Engine::Get().Find("Loader"), nullptr);
    EXPECT_NE(loader->GetComponent<SceneLoader>(), nullptr);
    Step(3);  // nothing more: the game scene stays
    EXPECT_EQ(fl::SceneManager::GetActiveScene()->BuildIndex(), 1);
    EXPECT_NE(fl::Engine::Get().Find("Ground"), nullptr);
}

}  // namespace
