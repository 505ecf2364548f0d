/*
 * Checks the path from picture bytes to a drawn sprite: Texture2D decodes the bytes, Sprite cuts a
 * rectangle out of the texture, and SpriteRenderer turns it into four world-space corners with
 * texture coordinates. A tiny picture built in memory serves as the valid input, both directly and
 * written to a temporary folder. The failure cases expect an error that names the file and no
 * change to pixels already held. The asset test moves the database root to its own folder and sets
 * it to the source assets when done.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fl {
namespace {

using TextureSpriteTest = test::EngineTest;

// An uncompressed 2x2 TGA stored bottom row first: red, green / blue, white.
std::vector<uint8_t> TinyTga() {
    std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    const uint8_t bgra[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 128}};
    for (const auto& p : bgra) b.insert(b.end(), p, p + 4);
    return b;
}

TEST_F(TextureSpriteTest, PicturesDecodeWithRowZeroAtTheBottom) {
    Texture2D t;
    const uint32_t version = t.Version();
    ASSERT_TRUE(t.LoadImage(TinyTga(), "tiny.tga"));
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Height(), 2);
    EXPECT_EQ(t.GetPixel(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(t.GetPixel(1, 0), Color32(0, 255, 0, 255));
    // Row 1 is the second stored row, so no vertical flip takes place for a picture stored bottom
    // row first.
    EXPECT_EQ(t.GetPixel(0, 1), Color32(0, 0, 255, 255));
    EXPECT_EQ(t.GetPixel(1, 1), Color32(255, 255, 255, 128));
    EXPECT_NE(t.Version(), version) << "the backend must upload the new pixels";
}

TEST_F(TextureSpriteTest, BrokenPicturesKeepTheOldPixelsAndNameTheFile) {
    // A pixel with four different channel values, so that a partial overwrite by the failed load
    // would show.
    Texture2D t(1, 1, Color32(1, 2, 3, 4));
    LogCapture log;
    const std::vector<uint8_t> junk{1, 2, 3, 4, 5};
    EXPECT_FALSE(t.LoadImage(junk, "junk.png"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "junk.png: cannot decode the picture"), 1);
    EXPECT_EQ(t.GetPixel(0, 0), Color32(1, 2, 3, 4));

    test::TempDir dir;
    EXPECT_EQ(Texture2D::Load(dir.File("missing.png")), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "missing.png: cannot open the picture file"), 1);
    // The view takes its pointer and its size from two separate temporaries. Both live until the
    // end of the full expression, so the bytes are still there during the write.
    test::TempDir::WriteBytes(dir.File("tiny.tga"),
                              std::string_view(reinterpret_cast<const char*>(TinyTga().data()), TinyTga().size()));
    auto loaded = Texture2D::Load(dir.File("tiny.tga"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Name(), "tiny.tga");

    t.SetPixel(5, 0, Color32());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "outside the 1x1 texture"), 1);
}

TEST_F(TextureSpriteTest, SpriteRendererQuadUsesRectPivotAndPixelsPerUnit) {
    Texture2D tex(200, 100);
    auto sprite = Sprite::Create(&tex, fl::Rect(0, 0, 100, 50), {0.5f, 0}, 50);
    // The 100x50 pixel rectangle at 50 pixels per unit is 2x1 units. In the 200x100 texture it
    // covers half of each axis, hence the 0.5 below.
    EXPECT_EQ(sprite->WorldSize(), Vector2(2, 1));
    EXPECT_EQ(sprite->UvRect(), fl::Rect(0, 0, 0.5f, 0.5f));

    SceneObject* o = Make("Finish Line");
    o->GetTransform()->SetPosition({0, 0, 5});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite.get());
    r->SetColor(Color::Green());
    Vector3 corners[4];
    Vector2 uv[4];
    r->GetQuad(corners, uv);
    // The pivot (0.5, 0) is the middle of the bottom edge, so the 2x1 quad runs from x -1 to 1 and
    // from y 0 to 1 around the object's position. Corner 0 is the bottom left and corner 2 the top
    // right.
    EXPECT_EQ(corners[0], Vector3(-1, 0, 5));
    EXPECT_EQ(corners[2], Vector3(1, 1, 5));
    EXPECT_EQ(uv[2], Vector2(0.5f, 0.5f));
    EXPECT_EQ(r->Bounds().Size(), Vector3(2, 1, 0));

    // A sprite without a rect covers its whole texture.
    auto whole = Sprite::Create(&tex);
    EXPECT_EQ(whole->Rect(), fl::Rect(0, 0, 200, 100));
}

TEST_F(TextureSpriteTest, SpriteFilesReferTheirPictureThroughTheAssetDatabase) {
    test::TempDir dir;
    const std::vector<uint8_t> tga = TinyTga();
    test::TempDir::WriteBytes(dir.File("key.tga"), std::string_view(reinterpret_cast<const char*>(tga.data()), tga.size()));
    test::TempDir::WriteBytes(dir.File("key.sprite.json"), R"({"type": "Sprite", "fields": {
        "Texture": {"asset": "key.tga"}, "Pivot": {"x": 0.5, "y": 0}, "PixelsPerUnit": 2}})");
    test::TempDir::WriteBytes(dir.File("bad.tga"), "not a picture");
    AssetDatabase::SetRoot(dir.Path());
    Sprite* key = AssetDatabase::Load<Sprite>("key.sprite.json");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->Texture(), nullptr);
    EXPECT_EQ(key->Texture()->GetPixel(1, 0), Color32(0, 255, 0, 255));
    // Two pixels at 2 pixels per unit make one unit each way.
    EXPECT_EQ(key->WorldSize(), Vector2(1, 1));
    EXPECT_EQ(key->Pivot(), Vector2(0.5f, 0));
    LogCapture log;
    EXPECT_EQ(AssetDatabase::Load<Texture2D>("bad.tga"), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "bad.tga: cannot decode the picture"), 1);
    AssetDatabase::SetRoot(std::string(FL_SOURCE_DIR) + "/assets");
}

}  // namespace
}  // namespace fl
