// Broken level files in the play order: each is reported with its file and the place in it, left out,
// and the other levels still play.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "game/core/LevelSetter.h"
#include "game/levels/LevelSceneFixture.h"

namespace {

using levels::test::LevelSceneTest;

// Works on a temporary copy of the whole asset folder, so the broken files never touch the real
// one. The tests then load through the ordinary asset root, which points at the copy.
class LevelListTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        m_OldRoot = fl::AssetDatabase::Root();
        std::filesystem::copy(m_OldRoot, m_Assets.Path(), std::filesystem::copy_options::recursive);
        const nlohmann::json good = Json("levels/02-two-runways.prefab.json");
        nlohmann::json noPlanes = good;
        // Component 1 of a level's root is its Level component; the same index appears in the
        // messages expected below.
        noPlanes["root"]["components"][1]["fields"]["Planes"] = nlohmann::json::array();
        nlohmann::json noFinish = good;
        // Child 2 is the first plane, after the ground and that plane's finish line. Only the
        // reference is erased, so the finish line object itself is still in the level.
        noFinish["root"]["children"][2]["overrides"][""]["RaycastLineDrawer"].erase("m_FinishLine");
        Write("levels/no-planes.prefab.json", noPlanes.dump(1));
        Write("levels/no-finish.prefab.json", noFinish.dump(1));
        // The text stops inside an open list, so the parser itself fails. The next file is valid
        // JSON and gets past the parser, but its root carries no Level.
        Write("levels/broken.prefab.json", R"({"root": {"name": "Broken", "components": [)");
        Write("levels/not-a-level.prefab.json", R"({"root": {"name": "Scenery"}})");
        // Replaces the copied play order with seven entries. Entries 1 and 6 are sound, and entry
        // 3 names a file that is never written.
        Write("levels/LevelSetter.asset.json", nlohmann::json{{"type", "LevelSetter"}, {"fields", {{"Levels", {
            "levels/broken.prefab.json", "levels/02-two-runways.prefab.json", "levels/no-planes.prefab.json",
            "levels/missing.prefab.json", "levels/not-a-level.prefab.json", "levels/no-finish.prefab.json",
            "levels/05-open-skies.prefab.json"}}}}}.dump(1));
        // Switched last, once every file is in place.
        fl::AssetDatabase::SetRoot(m_Assets.Path());
    }
    void TearDown() override {
        // The old root returns before the base teardown and before the temporary folder is removed
        // with m_Assets, so the database is not left pointing at a deleted folder.
        fl::AssetDatabase::SetRoot(m_OldRoot);
        LevelSceneTest::TearDown();
    }
    nlohmann::json Json(const std::string& path) const {
        nlohmann::json j;
        std::string error;
        EXPECT_TRUE(fl::AssetDatabase::ReadJsonFile(m_OldRoot + "/" + path, j, error)) << error;
        return j;
    }
    void Write(const std::string& path, const std::string& text) { fl::test::TempDir::WriteBytes(m_Assets.File(path), text); }
    // Matches the start of an error line only, so the wording after the expected part may vary.
    // Lines of other severities do not count.
    static bool Logged(const fl::LogCapture& log, const std::string& start) {
        for (const auto& e : log.Entries())
            if (e.level == fl::LogLevel::Error && e.text.rfind(start, 0) == 0) return true;
        return false;
    }

    fl::test::TempDir m_Assets;
    std::string m_OldRoot;
};

TEST_F(LevelListTest, EachBrokenLevelIsNamedWithItsPlaceAndLeftOut) {
    fl::LogCapture log;
    LevelSetter* setter = LevelSetter::Instance();
    ASSERT_NE(setter, nullptr);
    const auto levels = setter->LoadLevels();
    // An assertion rather than an expectation, because the next lines index both entries.
    ASSERT_EQ(levels.size(), 2u) << "the two sound levels stay, in their order";
    EXPECT_EQ(levels[0]->GetSceneObject()->Name(), "02-two-runways");
    EXPECT_EQ(levels[1]->GetSceneObject()->Name(), "05-open-skies");

    const std::string list = "levels/LevelSetter.asset.json: fields.Levels";
    const char* expected[] = {
        "levels/broken.prefab.json: ",  // the parser's own line, with the place the text breaks
        "levels/LevelSetter.asset.json: fields.Levels[0]: 'levels/broken.prefab.json' could not be loaded",
        "levels/no-planes.prefab.json: root.components[1].fields.Planes: a level needs at least one plane",
        "levels/LevelSetter.asset.json: fields.Levels[3]: 'levels/missing.prefab.json' could not be loaded",
        "levels/not-a-level.prefab.json: root.components: the root has no Level component",
        "levels/no-finish.prefab.json: root.components[1].fields.Planes[0]: the plane 'BluePlane' has no finish line",
    };
    for (const char* line : expected) EXPECT_TRUE(Logged(log, line)) << "no error starting: " << line;
}

TEST_F(LevelListTest, TheGameScenePlaysTheLevelsThatLoad) {
    // Starts before the scene loads, since the level errors are logged during that load.
    fl::LogCapture log;
    GameManager& game = LoadGame(1);
    // The stored index counts in this filtered list, not in the file: index 1 is entry 6 of the
    // play order.
    ASSERT_EQ(game.Levels.size(), 2u);
    ASSERT_TRUE(game.CurrentLevel);
    EXPECT_EQ(game.CurrentLevel->GetSceneObject()->Name(), "05-open-skies") << "stored level 1 is the second level that loads";
    Play();
    EXPECT_EQ(game.GameState(), GameStates::Playing);
    EXPECT_TRUE(Logged(log, "levels/no-planes.prefab.json: "));
}

}  // namespace
