/*
 * Checks how materials are shared, copied, filled with named properties and read from JSON files.
 * A renderer starts with a shared material and gets a private copy the first time its own one is
 * asked for, so the order of getter calls matters in these tests. Shaders are looked up by name,
 * and a failed lookup shows up as a logged error, which the tests count with a LogCapture opened
 * just before the failing calls. The file test also changes the static asset root and sets it back
 * at its end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fl {
namespace {

using MaterialTest = test::EngineTest;

TEST_F(MaterialTest, OwnInstanceIsMadeOnceAndLeavesTheSharedMaterialAlone) {
    Material* shared = Material::Create(Shader::Find("Unlit/Color"));
    shared->SetName("Paint");
    shared->SetColor(Color::Red());
    // Two renderers share one material so that b can act as the control: whatever a does to its
    // own copy must not show through b.
    auto* a = CreatePrimitiveObject(PrimitiveType::Cube, "A")->GetComponent<MeshRenderer>();
    auto* b = CreatePrimitiveObject(PrimitiveType::Cube, "B")->GetComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    EXPECT_EQ(a->SharedMaterial(), shared);
    EXPECT_FALSE(a->HasOwnMaterial());
    // This call makes the copy, so the check that no own material exists has to come before it.
    // The second call below must return the same pointer; a fresh copy per call would lose earlier
    // edits.
    Material* own = a->Material();
    ASSERT_NE(own, shared);
    EXPECT_EQ(a->Material(), own);
    EXPECT_EQ(a->SharedMaterial(), own) << "after the copy the renderer draws with it";
    EXPECT_EQ(own->GetShader()->Name(), "Unlit/Color");
    EXPECT_EQ(own->Color(), Color::Red());
    // The copy takes over shader and colour, but its name gains a suffix that tells it apart from
    // the shared "Paint".
    EXPECT_EQ(own->Name(), "Paint (Instance)");

    own->SetColor(Color::Blue());
    EXPECT_EQ(shared->Color(), Color::Red());
    EXPECT_EQ(b->SharedMaterial()->Color(), Color::Red());

    // Assigning a material again drops the instance.
    a->SetSharedMaterial(shared);
    EXPECT_FALSE(a->HasOwnMaterial());
    EXPECT_EQ(a->SharedMaterial()->Color(), Color::Red());
}

TEST_F(MaterialTest, WithoutAMaterialTheInstanceUsesTheRenderersDefaultShader) {
    auto* sprite = Make("Sprite")->AddComponent<SpriteRenderer>();
    // Has to be read before Material(), which creates an instance and would leave SharedMaterial()
    // no longer null.
    EXPECT_EQ(sprite->SharedMaterial(), nullptr);
    EXPECT_EQ(sprite->Material()->GetShader()->Name(), "Sprites/Default");
}

TEST_F(MaterialTest, BuiltInShadersAreFoundByNameAndUnknownNamesGiveNoneWithAnError) {
    for (const char* name : {"Standard", "Unlit/Color", "Unlit/Texture", "Sprites/Default", "Particles/Standard Unlit",
                             "Brenic/Sprites/LinearGradient", "Brenic/Sprites/LinearAlphaGradient",
                             "Brenic/Sprites/RadialAlphaGradient"}) {
        const Shader* s = Shader::Find(name);
        // An assertion rather than an expectation, because the next line dereferences the pointer;
        // the streamed name tells which entry of the list failed.
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->Name(), name);
    }
    LogCapture log;
    EXPECT_EQ(Shader::Find("Brenic/Sprites/NoSuchGradient"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Shader not found: \"Brenic/Sprites/NoSuchGradient\""), 1);
    // A material keeps its shader when given none.
    Material m(Shader::Find("Unlit/Texture"));
    m.SetShader(nullptr);
    EXPECT_EQ(m.GetShader()->Name(), "Unlit/Texture");
    // Two errors in total: one from the unknown gradient name, one from the null shader. The
    // successful lookup of "Unlit/Texture" in between adds none.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}

TEST_F(MaterialTest, NamedPropertiesArraysAndTheMainTexture) {
    Material m(Shader::Find("Brenic/Sprites/LinearGradient"));
    const std::vector<Color> colors{Color::Red(), Color::Green(), Color::Blue()};
    const std::vector<float> anchors{0, 0.5f, 1};
    m.SetColorArray("_Colors", colors);
    m.SetFloatArray("_ColorAnchors", anchors);
    m.SetInt("_ColorCount", 3);
    m.SetFloat("_Softness", 0.25f);
    m.SetColor("_Tint", Color::Yellow());
    // The size is asserted first, since the next line reads index 2 and needs all three colours to
    // be there.
    ASSERT_EQ(m.GetColorArray("_Colors").size(), 3u);
    EXPECT_EQ(m.GetColorArray("_Colors")[2], Color::Blue());
    EXPECT_FLOAT_EQ(m.GetFloatArray("_ColorAnchors")[1], 0.5f);
    EXPECT_EQ(m.GetInt("_ColorCount"), 3);
    EXPECT_FLOAT_EQ(m.GetFloat("_Softness"), 0.25f);
    EXPECT_EQ(m.GetColor("_Tint"), Color::Yellow());
    // Setting again replaces rather than adding a second entry.
    m.SetInt("_ColorCount", 4);
    EXPECT_EQ(m.Ints().size(), 1u);
    EXPECT_EQ(m.GetInt("_ColorCount"), 4);
    // Unset names read as defaults.
    EXPECT_TRUE(m.GetFloatArray("_Missing").empty());
    EXPECT_FALSE(m.HasFloat("_Missing"));
    EXPECT_EQ(m.GetColor("_Missing"), Color::White());

    // "_Color" and "_MainTex" are the main colour and texture.
    Texture2D tex(2, 2);
    m.SetColor("_Color", Color::Cyan());
    EXPECT_EQ(m.Color(), Color::Cyan());
    m.SetTexture("_MainTex", &tex);
    EXPECT_EQ(m.MainTexture(), &tex);
    m.SetMainTextureScale({4, 1});
    m.SetMainTextureOffset({-0.5f, 0});
    Material copy(m);
    // Pointer equality shows that copying a material shares its texture instead of duplicating it.
    EXPECT_EQ(copy.MainTexture(), &tex);
    EXPECT_EQ(copy.MainTextureScale(), Vector2(4, 1));
    EXPECT_EQ(copy.GetColorArray("_Colors").size(), 3u);
    // Clearing the source after the copy was made shows that the copy keeps its own texture slot.
    m.SetMainTexture(nullptr);
    EXPECT_EQ(copy.MainTexture(), &tex);
}

TEST_F(MaterialTest, MaterialFilesLoadWithTheirShaderAndNameTheFileWhenTheShaderIsUnknown) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("materials"));
    test::TempDir::WriteBytes(dir.File("materials/Line.material.json"), R"({"type": "Material", "fields": {
        "Shader": "Sprites/Default", "Color": {"r": 1, "g": 0, "b": 0, "a": 1},
        "MainTextureScale": {"x": 2, "y": 1}, "Ints": [{"Name": "_ColorCount", "Value": 3}]}})");
    test::TempDir::WriteBytes(dir.File("materials/Odd.material.json"),
                              R"({"type": "Material", "fields": {"Shader": "Brenic/Sprites/Missing"}})");
    // Color is a plain number here where an object with r, g, b and a is expected, and the "type"
    // key is left out too.
    test::TempDir::WriteBytes(dir.File("materials/Broken.material.json"), R"({"fields": {"Color": 5}})");
    // From here on the load paths are relative to the temporary folder.
    AssetDatabase::SetRoot(dir.Path());

    Material* line = AssetDatabase::Load<Material>("materials/Line.material.json");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetShader()->Name(), "Sprites/Default");
    EXPECT_EQ(line->Color(), Color::Red());
    EXPECT_EQ(line->MainTextureScale(), Vector2(2, 1));
    EXPECT_EQ(line->GetInt("_ColorCount"), 3);

    // Opened after the good file has loaded, so the counts below cover just the odd and the broken
    // one.
    LogCapture log;
    Material* odd = AssetDatabase::Load<Material>("materials/Odd.material.json");
    ASSERT_NE(odd, nullptr);
    // An unknown shader does not fail the load: the material comes back usable with "Standard",
    // and the error names both file and shader.
    EXPECT_EQ(odd->GetShader()->Name(), "Standard");
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "materials/Odd.material.json: shader \"Brenic/Sprites/Missing\" not found; using \"Standard\""),
              1);
    // A field of the wrong kind is reported with its path and keeps its default.
    Material* broken = AssetDatabase::Load<Material>("materials/Broken.material.json");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->Color(), Color::White());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "materials/Broken.material.json: fields.Color"), 1);
    // The root is static and outlives this test, so it is pointed back at the source tree's
    // assets.
    AssetDatabase::SetRoot(std::string(FL_SOURCE_DIR) + "/assets");
}

}  // namespace
}  // namespace fl
