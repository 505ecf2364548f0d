/*
 * Checks that LevelSetter::Instance() finds the configuration among the asset files and that its
 * block table leads to loaded templates. The fixture points the asset root at its own folder and
 * restores it afterwards. The test writes the templates and the configuration before it asks for
 * the instance, since the lookup needs them on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/SceneObject.h"
#include "game/core/LevelSetter.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace {

class LevelSetterTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_OldRoot = fl::AssetDatabase::Root();
        fl::AssetDatabase::SetRoot(m_Dir.Path());
    }
    void TearDown() override {
        fl::AssetDatabase::SetRoot(m_OldRoot);
        EngineTest::TearDown();
    }
    void Write(const std::string& path, std::string_view text) {
        std::filesystem::create_directories(std::filesystem::path(m_Dir.File(path)).parent_path());
        fl::test::TempDir::WriteBytes(m_Dir.File(path), text);
    }
    fl::test::TempDir m_Dir;
    std::string m_OldRoot;
};

TEST_F(LevelSetterTest, FoundByTheResourceLookupWithItsBlockTemplates) {
    Write("blocks/Hill.prefab.json", R"({"root": {"name": "Hill"}})");
    Write("blocks/End.prefab.json", R"({"root": {"name": "End"}})");
    // Keys and values pair up by position: 5 with End, 9 with End, then 5 with Hill. Three pairs
    // therefore leave two entries, 5 (Hill) and 9 (End).
    Write("config/LevelSetter.asset.json", R"({"type": "LevelSetter", "fields": {"BlockReferences": {
        "keyData": [5, 9, 5],
        "valueData": [{"asset": "blocks/End.prefab.json"}, {"asset": "blocks/End.prefab.json"},
                      {"asset": "blocks/Hill.prefab.json"}]}}})");
    LevelSetter* setter = LevelSetter::Instance();
    ASSERT_NE(setter, nullptr);
    const BlockReferences& blocks = setter->BlockReferences;
    ASSERT_EQ(blocks.Count(), 2u);
    ASSERT_NE(blocks.Find(eBlocks::Hill), nullptr);
    EXPECT_EQ((*blocks.Find(eBlocks::Hill))->Name(), "Hill");  // the last of the repeated key wins
    EXPECT_EQ((*blocks.Find(eBlocks::End))->Name(), "End");
    // A key that is not in the file gives null, not an empty entry.
    EXPECT_EQ(blocks.Find(eBlocks::Normal), nullptr);
    EXPECT_EQ(LevelSetter::Instance(), setter);
}

}  // namespace
