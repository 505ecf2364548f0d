// Renders the built-in test scene offscreen with real OpenGL and probes pixels of the picture.
// Runs without a display through SDL's offscreen driver; skips when no GL 3.3 context can be made.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/TestScene.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/SceneDrawer.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/TextCache.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fl {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// One picture read back from the GL back buffer, addressed like the screen: origin bottom-left.
struct Picture {
    std::vector<uint8_t> rgba;  // top row first
    int width = 0, height = 0;

    Color At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
    Color At(Vector3 screen) const { return At(int(std::lround(screen.x)), int(std::lround(screen.y))); }
};

bool Near(const Color& a, const Color& b, float tolerance = 0.08f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

std::string Describe(const Color& c) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
    return text;
}

class RenderTest : public test::EngineTest {
protected:
    static void SetUpTestSuite() {
        SdlBackend::ChooseVideoDriver(true);
        s_Backend = std::make_unique<SdlBackend>();
        WindowOptions w;
        w.width = kWidth;
        w.height = kHeight;
        w.hidden = true;
        s_Opened = s_Backend->Open(w);
        if (!s_Opened) s_Backend.reset();
    }
    static void TearDownTestSuite() {
        if (s_Backend) s_Backend->Close();
        s_Backend.reset();
        Screen::ResetToDefaults();
    }
    void SetUp() override {
        if (!s_Opened) GTEST_SKIP() << "no OpenGL 3.3 core context could be created (SDL offscreen driver)";
        test::EngineTest::SetUp();
        s_Backend->PollEvents();
    }

    // An orthographic camera `height` above the ground looking straight down, its view `size` units from
    // the centre to the top edge, on black.
    static Camera* TopDownCamera(float height, float size) {
        SceneObject* cam = SceneObject::Create("Camera");
        cam->GetTransform()->SetPosition({0, height, 0});
        cam->GetTransform()->SetEulerAngles({90, 0, 0});
        auto* camera = cam->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(size);
        camera->SetBackgroundColor(Color::Black());
        return camera;
    }

    // Steps the world and draws it; returns the back buffer.
    static Picture Render(int frames = 2) {
        Picture p;
        for (int i = 0; i < frames; ++i) {
            Engine::Get().Step(1.0f / 60.0f);
            s_Backend->Draw();
        }
        EXPECT_TRUE(s_Backend->Renderer().ReadPixels(p.rgba, p.width, p.height));
        return p;
    }

    static std::unique_ptr<SdlBackend> s_Backend;
    static bool s_Opened;
};
std::unique_ptr<SdlBackend> RenderTest::s_Backend;
bool RenderTest::s_Opened = false;

TEST_F(RenderTest, TheScreenFollowsTheDrawable) {
    EXPECT_EQ(Screen::Width(), kWidth);
    EXPECT_EQ(Screen::Height(), kHeight);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
}

TEST_F(RenderTest, TheCubeIsLitFromTheSun) {
    TestSceneObjects scene = TestScene::Build();
    Picture pic = Render();
    const Camera& cam = *scene.camera;
    // The top face faces the sun more than the front face does: same red, different brightness.
    const Color top = pic.At(cam.WorldToScreenPoint({0, 1.0f, 0.1f}));
    const Color front = pic.At(cam.WorldToScreenPoint({0, 0.5f, -0.5f}));
    for (const Color& c : {top, front}) {
        EXPECT_GT(c.r, 0.5f) << Describe(c);
        EXPECT_GT(c.r, 2.5f * c.g) << Describe(c);
        EXPECT_GT(c.r, 2.5f * c.b) << Describe(c);
    }
    EXPECT_GT(top.r - front.r, 0.08f) << "top " << Describe(top) << " front " << Describe(front);
    // The ground is lit too, and the background shows above the horizon.
    EXPECT_TRUE(Near(pic.At(kWidth / 2, kHeight - 5), TestScene::kBackground)) << Describe(pic.At(kWidth / 2, kHeight - 5));
}

TEST_F(RenderTest, TheLineHasItsColourAndWidth) {
    TestSceneObjects scene = TestScene::Build();
    Picture pic = Render();
    const Camera& cam = *scene.camera;
    const float half = TestScene::kLineWidth / 2;
    const Vector3 centre = cam.WorldToScreenPoint({-1.5f, 0.02f, -2});
    const Vector3 nearEdge = cam.WorldToScreenPoint({-1.5f, 0.02f, -2 - half});
    const Vector3 farEdge = cam.WorldToScreenPoint({-1.5f, 0.02f, -2 + half});
    EXPECT_TRUE(Near(pic.At(centre), TestScene::kLine)) << Describe(pic.At(centre));
    // Count line pixels up the column through the centre.
    const int x = int(std::lround(centre.x));
    int run = 0;
    for (int y = int(centre.y) - 40; y <= int(centre.y) + 40; ++y)
        if (Near(pic.At(x, y), TestScene::kLine, 0.15f)) ++run;
    const float expected = std::fabs(farEdge.y - nearEdge.y);
    EXPECT_GT(expected, 8.0f);
    EXPECT_NEAR(run, expected, 2.5f);
}

TEST_F(RenderTest, TheSpriteShowsItsPictureAtItsSize) {
    TestSceneObjects scene = TestScene::Build();
    Picture pic = Render();
    const Camera& cam = *scene.camera;
    const Vector3 c = scene.sprite->GetTransform()->Position();
    EXPECT_TRUE(Near(pic.At(cam.WorldToScreenPoint(c)), TestScene::kSprite)) << Describe(pic.At(cam.WorldToScreenPoint(c)));
    // One world unit wide: just inside the edges is sprite, just outside is not.
    EXPECT_TRUE(Near(pic.At(cam.WorldToScreenPoint(c + Vector3(0.45f, 0, 0))), TestScene::kSprite));
    EXPECT_FALSE(Near(pic.At(cam.WorldToScreenPoint(c + Vector3(0.6f, 0, 0))), TestScene::kSprite, 0.2f));

    // New pixels are uploaded again once the picture says it changed.
    Texture2D* t = scene.sprite->Sprite()->Texture();
    std::vector<Color32> blue(size_t(t->Width()) * t->Height(), Color32(20, 40, 230));
    ASSERT_TRUE(t->SetPixels(blue));
    t->Apply();
    pic = Render(1);
    EXPECT_TRUE(Near(pic.At(cam.WorldToScreenPoint(c)), Color(20 / 255.f, 40 / 255.f, 230 / 255.f)))
        << Describe(pic.At(cam.WorldToScreenPoint(c)));
}

TEST_F(RenderTest, TheBarIsFilledToHalf) {
    TestScene::Build();
    Picture pic = Render();
    // The bar: 240 x 40 pixels, 20 pixels in from the top-left corner.
    const int y = kHeight - 40;
    EXPECT_TRUE(Near(pic.At(20 + 5, y), TestScene::kFill)) << Describe(pic.At(25, y));
    EXPECT_TRUE(Near(pic.At(20 + 115, y), TestScene::kFill)) << Describe(pic.At(135, y));
    EXPECT_FALSE(Near(pic.At(20 + 125, y), TestScene::kFill, 0.2f)) << Describe(pic.At(145, y));
    EXPECT_FALSE(Near(pic.At(20 + 235, y), TestScene::kFill, 0.2f));
}

// The sky: the background colour at the top of the view fading into the horizon colour at the bottom.
TEST_F(RenderTest, TheSkyFadesFromTheTopColourToTheHorizon) {
    const Color top(0.2f, 0.4f, 0.9f, 1), horizon(0.9f, 0.95f, 1.0f, 1);
    auto* camera = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    camera->SetBackgroundColor(top);
    camera->SetBackgroundHorizonColor(horizon);
    Picture pic = Render();
    EXPECT_TRUE(Near(pic.At(kWidth / 2, kHeight - 1), top, 0.03f)) << Describe(pic.At(kWidth / 2, kHeight - 1));
    EXPECT_TRUE(Near(pic.At(kWidth / 2, 0), horizon, 0.03f)) << Describe(pic.At(kWidth / 2, 0));
    const Color middle = pic.At(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(middle, Color::Lerp(top, horizon, 0.5f), 0.05f)) << Describe(middle);
    // Without a horizon colour the background stays one colour.
    camera->SetBackgroundHorizonColor(Color(0, 0, 0, 0));
    pic = Render();
    EXPECT_TRUE(Near(pic.At(kWidth / 2, 0), top, 0.02f)) << Describe(pic.At(kWidth / 2, 0));
}

// A scene that appears at the end of a frame (a scene load) has not been drawn yet when that frame is
// drawn: its UI must not show over the empty screen, and both show from the next frame on.
TEST_F(RenderTest, TheUiOfANewSceneWaitsForItsFirstPicture) {
    Render(1);
    const Color red(1, 0, 0, 1), sky(0.2f, 0.6f, 0.9f, 1);
    auto* camera = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    camera->SetBackgroundColor(sky);
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("Panel");
    o->GetTransform()->SetParent(canvas->GetTransform(), false);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetSizeDelta({200, 200});
    o->AddComponent<Image>()->SetColor(red);
    UiSystem::Get().Rebuild();  // as the end of the frame that loaded the scene does
    s_Backend->Draw();
    Picture first;
    ASSERT_TRUE(s_Backend->Renderer().ReadPixels(first.rgba, first.width, first.height));
    EXPECT_FALSE(Near(first.At(kWidth / 2, kHeight / 2), red, 0.2f)) << "the UI came before the scene";
    const Picture next = Render(1);
    EXPECT_TRUE(Near(next.At(kWidth / 2, kHeight / 2), red)) << Describe(next.At(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(Near(next.At(5, 5), sky)) << Describe(next.At(5, 5));
}

TEST_F(RenderTest, TheLabelIsReadableText) {
    TestScene::Build();
    Picture pic = Render();
    // The label's box: 240 x 60, 20 pixels in from the top-right corner, text aligned upper right.
    const int x0 = kWidth - 20 - 240, x1 = kWidth - 20, y0 = kHeight - 20 - 60, y1 = kHeight - 20;
    int count = 0, minX = kWidth, maxX = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Near(pic.At(x, y), TestScene::kText, 0.1f)) {
                ++count;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // Glyphs, not a block: some pixels have the text colour, most of the box does not, and the inked
    // width matches what the font measures for the label.
    EXPECT_GT(count, 300);
    EXPECT_LT(count, 240 * 60 / 2);
    const int measured = s_Backend->Renderer().Text().Measure(TestScene::kLabel, 40, false);
    EXPECT_NEAR(maxX - minX + 1, measured, 8);
    EXPECT_NEAR(maxX, x1 - 1, 4);  // right aligned
    // Between the letters the background shows through.
    int gaps = 0;
    const int mid = y1 - 30;
    for (int x = minX; x <= maxX; ++x)
        if (!Near(pic.At(x, mid), TestScene::kText, 0.3f)) ++gaps;
    EXPECT_GT(gaps, 10);
}

TEST_F(RenderTest, AScreenshotIsAPngOfTheFrame) {
    TestScene::Build();
    Render();
    test::TempDir dir;
    const std::string path = dir.File("shot.png");
    ASSERT_TRUE(s_Backend->Screenshot(path));
    auto png = Texture2D::Load(path);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), kWidth);
    EXPECT_EQ(png->Height(), kHeight);
    // Rows are stored top first in the file: the fill bar is near the top of the picture.
    const Color32 bar = png->GetPixel(30, kHeight - 40);
    EXPECT_TRUE(Near(bar.ToColor(), TestScene::kFill)) << Describe(bar.ToColor());

    LogCapture log;
    EXPECT_FALSE(s_Backend->Screenshot(dir.File("missing/shot.png")));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(RenderTest, ParticlesRiseAsQuads) {
    TestSceneObjects scene = TestScene::Build();
    Picture pic = Render(30);
    ASSERT_GT(scene.particles->ParticleCount(), 5);
    const Camera& cam = *scene.camera;
    int lit = 0;
    for (int i = 0; i < scene.particles->ParticleCount(); ++i) {
        const Vector3 p = cam.WorldToScreenPoint(scene.particles->WorldPosition(scene.particles->Particles()[i]));
        if (Near(pic.At(p), scene.particles->Particles()[i].color, 0.15f)) ++lit;
    }
    // Most particle centres show the particle colour (a few may hide behind one another or the cube).
    EXPECT_GT(lit, scene.particles->ParticleCount() / 2);
}

// A quad filling an orthographic view, so texture coordinates map straight onto pixels.
class MaterialRenderTest : public RenderTest {
protected:
    MeshRenderer* MakeQuad(const char* shader) {
        SceneObject* cam = SceneObject::Create("Camera");
        cam->GetTransform()->SetPosition({0, 0, -5});
        auto* camera = cam->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(0.5f);
        camera->SetBackgroundColor(Color::Black());
        SceneObject* sun = SceneObject::Create("Sun");
        sun->GetTransform()->SetEulerAngles({0, 0, 0});  // shining along +z, onto the quad's face
        sun->AddComponent<Light>();
        SceneObject* o = SceneObject::Create("Quad");
        // Wide enough for any aspect: the picture is taller than wide, so the width shows 0.5625 units.
        o->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Quad());
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Material::Create(Shader::Find(shader)));
        return r;
    }
    // Screen pixel at a point of the quad in its own units (-0.5..0.5).
    static Vector3 OnQuad(float x, float y) {
        const float unitsPerPixel = 1.0f / kHeight;
        return {kWidth / 2.0f + x / unitsPerPixel, kHeight / 2.0f + y / unitsPerPixel, 0};
    }
};

TEST_F(MaterialRenderTest, UnlitColourIgnoresTheLight) {
    MeshRenderer* r = MakeQuad("Unlit/Color");
    r->SharedMaterial()->SetColor({0.3f, 0.6f, 0.9f, 1});
    Picture pic = Render(1);
    EXPECT_TRUE(Near(pic.At(OnQuad(0, 0)), Color(0.3f, 0.6f, 0.9f), 0.02f)) << Describe(pic.At(OnQuad(0, 0)));
}

TEST_F(MaterialRenderTest, LitFacesDarkenAwayFromTheLight) {
    MeshRenderer* r = MakeQuad("Standard");
    r->SharedMaterial()->SetColor(Color::White());
    Picture facing = Render(1);
    FindObjectOfType<Light>()->GetTransform()->SetEulerAngles({0, 70, 0});
    Picture slanted = Render(1);
    const float a = facing.At(OnQuad(0, 0)).r, b = slanted.At(OnQuad(0, 0)).r;
    EXPECT_GT(a, 0.95f);
    // The ambient term plus the sun by the cosine of its angle to the face.
    EXPECT_NEAR(b, GlPass{}.ambient.r + std::cos(70.0f * 3.14159265f / 180.0f), 0.04f);
}

TEST_F(MaterialRenderTest, MeshesWithoutNormalsGetThemFromTheirFaces) {
    MeshRenderer* r = MakeQuad("Standard");
    r->SharedMaterial()->SetColor(Color::Gray());
    const Picture withNormals = Render(1);
    Mesh bare;
    bare.SetVertices(Mesh::Quad()->Vertices());
    bare.SetTriangles(Mesh::Quad()->Triangles());
    ASSERT_TRUE(bare.Normals().empty());
    r->GetSceneObject()->GetComponent<MeshFilter>()->SetSharedMesh(&bare);
    const Picture without = Render(1);
    EXPECT_TRUE(Near(without.At(OnQuad(0, 0)), withNormals.At(OnQuad(0, 0)), 0.02f))
        << Describe(without.At(OnQuad(0, 0))) << " vs " << Describe(withNormals.At(OnQuad(0, 0)));
    r->GetSceneObject()->GetComponent<MeshFilter>()->SetSharedMesh(nullptr);
}

TEST_F(MaterialRenderTest, PointLightsFadeWithDistance) {
    MeshRenderer* r = MakeQuad("Standard");
    r->SharedMaterial()->SetColor(Color::White());
    FindObjectOfType<Light>()->SetEnabled(false);
    Picture dark = Render(1);
    SceneObject* bulb = SceneObject::Create("Bulb");
    bulb->GetTransform()->SetPosition({0, 0, -0.3f});
    auto* light = bulb->AddComponent<Light>();
    light->SetType(LightType::Point);
    light->SetRange(1.0f);
    Picture lit = Render(1);
    const float ambient = dark.At(OnQuad(0, 0)).r;
    const float centre = lit.At(OnQuad(0, 0)).r, edge = lit.At(OnQuad(0, 0.45f)).r;
    EXPECT_NEAR(ambient, GlPass{}.ambient.r, 0.03f);
    EXPECT_GT(centre, ambient + 0.3f);
    EXPECT_GT(centre, edge + 0.2f);
    EXPECT_GE(edge, ambient - 0.01f);
}

TEST_F(MaterialRenderTest, FlatShadingGivesEachFaceOneColour) {
    MeshRenderer* r = MakeQuad("Standard");
    r->GetSceneObject()->GetComponent<MeshFilter>()->SetSharedMesh(Mesh::Sphere());
    r->SharedMaterial()->SetColor(Color::Gray());  // grey keeps the lit values below saturation
    FindObjectOfType<Light>()->GetTransform()->SetEulerAngles({30, 40, 0});
    // Colour changes between neighbouring pixels across the sphere's middle.
    auto changes = [](const Picture& pic) {
        int n = 0;
        for (int x = kWidth / 2 - 200; x < kWidth / 2 + 200; ++x)
            if (pic.At(x, kHeight / 2 + 40).r != pic.At(x + 1, kHeight / 2 + 40).r) ++n;
        return n;
    };
    const Picture smoothPic = Render(1);
    r->SharedMaterial()->SetFloat("_Flat", 1);
    const Picture flatPic = Render(1);
    const int smooth = changes(smoothPic), flat = changes(flatPic);
    // Both are lit alike on the whole: the face normals point out of the sphere like the smooth ones.
    EXPECT_NEAR(flatPic.At(kWidth / 2, kHeight / 2).r, smoothPic.At(kWidth / 2, kHeight / 2).r, 0.08f);
    EXPECT_GT(smooth, 40) << "flat " << flat;  // a gradient: the colour keeps changing
    EXPECT_LT(flat, smooth / 3) << "smooth " << smooth;  // facets: changes only at their edges
}

TEST_F(MaterialRenderTest, TexturesTileByTheMaterialScale) {
    MeshRenderer* r = MakeQuad("Unlit/Texture");
    // 2 x 2 checker, point filtered, repeated twice across the quad: 4 x 4 squares.
    auto checker = std::make_unique<Texture2D>(2, 2);
    checker->SetFilterMode(FilterMode::Point);
    const Color32 red(255, 0, 0), blue(0, 0, 255);
    checker->SetPixel(0, 0, red);
    checker->SetPixel(1, 1, red);
    checker->SetPixel(1, 0, blue);
    checker->SetPixel(0, 1, blue);
    checker->Apply();
    r->SharedMaterial()->SetMainTexture(checker.get());
    r->SharedMaterial()->SetMainTextureScale({2, 2});
    Picture pic = Render(1);
    // Squares are a quarter unit; sample the middle of neighbouring ones along both axes.
    const Color c00 = pic.At(OnQuad(-0.125f, -0.125f)), c10 = pic.At(OnQuad(0.125f, -0.125f));
    const Color c01 = pic.At(OnQuad(-0.125f, 0.125f)), c11 = pic.At(OnQuad(0.125f, 0.125f));
    EXPECT_TRUE(Near(c00, red.ToColor()) || Near(c00, blue.ToColor())) << Describe(c00);
    EXPECT_TRUE(Near(c10, c01)) << Describe(c10) << Describe(c01);
    EXPECT_TRUE(Near(c00, c11)) << Describe(c00) << Describe(c11);
    EXPECT_FALSE(Near(c00, c10, 0.3f));
}

TEST_F(RenderTest, LineTexturesStretchOrTile) {
    // Looking straight down with a view one unit tall: screen x is world x.
    Camera* camera = TopDownCamera(5, 0.5f);
    // Red on the first half of the texture, blue on the second.
    auto stripes = std::make_unique<Texture2D>(2, 1);
    stripes->SetFilterMode(FilterMode::Point);
    stripes->SetPixel(0, 0, Color32(255, 0, 0));
    stripes->SetPixel(1, 0, Color32(0, 0, 255));
    stripes->Apply();
    auto* line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
    const Vector3 points[] = {{-1, 0, 0}, {1, 0, 0}};
    line->SetPositions(points);
    line->SetWidth(0.2f);
    Material* m = Material::Create(Shader::Find("Unlit/Texture"));
    m->SetMainTexture(stripes.get());
    line->SetSharedMaterial(m);
    const Vector3 left = camera->WorldToScreenPoint({-0.25f, 0, 0}), right = camera->WorldToScreenPoint({0.25f, 0, 0});

    // Stretched over the two units: red up to the middle, blue after.
    line->SetTextureMode(LineTextureMode::Stretch);
    Picture pic = Render(1);
    EXPECT_TRUE(Near(pic.At(left), Color::Red())) << Describe(pic.At(left));
    EXPECT_TRUE(Near(pic.At(right), Color::Blue())) << Describe(pic.At(right));
    // Tiled once per unit: 0.75 of a tile at x = -0.25 (blue), 0.25 at x = 0.25 (red).
    line->SetTextureMode(LineTextureMode::Tile);
    pic = Render(1);
    EXPECT_TRUE(Near(pic.At(left), Color::Blue())) << Describe(pic.At(left));
    EXPECT_TRUE(Near(pic.At(right), Color::Red())) << Describe(pic.At(right));
}

// The GPU keeps each line's ribbon and takes only what changed: a line grown and eaten over many
// frames (partly out of view, so some of its runs are left out) draws what a new line of the same
// points draws.
TEST_F(RenderTest, ALineChangedInPlaceDrawsLikeANewOne) {
    TopDownCamera(10, 4);
    std::vector<Vector3> path;
    for (int i = 0; i < 600; ++i) path.push_back({std::sin(float(i) * 0.05f) * 2.5f, 0, float(i) * 0.03f - 6});
    auto setUp = [](LineRenderer& l) {
        l.SetWidth(0.2f);
        l.SetTextureMode(LineTextureMode::Tile);
        l.SetStartColor(Color::Green());
        l.SetEndColor(Color::Green());
    };
    auto* line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
    setUp(*line);
    for (int i = 0; i < 400; ++i) {
        line->SetPositionCount(i + 1);
        line->SetPosition(i, path[size_t(i)]);
        if (i % 10 == 0) Render(1);
    }
    for (int n = 400; n > 250; --n) {
        line->SetPositionCount(n);
        if (n % 10 == 0) Render(1);
    }
    line->SetPositionCount(300);
    for (int i = 250; i < 300; ++i) line->SetPosition(i, path[size_t(i) + 200]);
    const Picture changed = Render(1);
    int lit = 0;
    for (int y = 0; y < changed.height; ++y)
        for (int x = 0; x < changed.width; ++x) lit += changed.At(x, y).g > 0.5f;
    EXPECT_GT(lit, 2000);

    line->GetSceneObject()->SetActive(false);
    auto* fresh = SceneObject::Create("Fresh")->AddComponent<LineRenderer>();
    setUp(*fresh);
    fresh->SetPositions(line->Positions());
    const Picture whole = Render(1);
    EXPECT_TRUE(changed.rgba == whole.rgba);
}

// Lines share vertices between points closer than a pixel on screen. Seen from afar, a dense path
// (the same curve as the drawn-flight benchmark's 10,000 points) draws what it draws in full detail but
// for its edges, with far fewer triangles; close up, where points are a pixel or more apart, it is drawn
// in full, pixel for pixel.
struct LineDetailPictures {
    Picture full, reduced;
    int fullTriangles = 0, reducedTriangles = 0;
};

LineDetailPictures DrawWithAndWithoutDetail(SdlBackend& backend, const std::function<Picture()>& render) {
    LineDetailPictures p;
    backend.Drawer().SetLineDetail(false);
    p.full = render();
    p.fullTriangles = backend.Renderer().Stats().ribbonTriangles;
    backend.Drawer().SetLineDetail(true);
    p.reduced = render();
    p.reducedTriangles = backend.Renderer().Stats().ribbonTriangles;
    return p;
}

LineRenderer* GreenLine(const char* name, const std::vector<Vector3>& points) {
    auto* line = SceneObject::Create(name)->AddComponent<LineRenderer>();
    line->SetWidth(0.3f);
    line->SetTextureMode(LineTextureMode::Tile);
    line->SetStartColor(Color::Green());
    line->SetEndColor(Color::Green());
    line->SetPositions(points);
    return line;
}

TEST_F(RenderTest, ADenseLineFarAwayDrawsItsPixelsWithFewerTriangles) {
    SceneObject* cam = SceneObject::Create("Camera");
    cam->GetTransform()->SetPosition({0, 22, -12});
    cam->GetTransform()->LookAt({0, 0, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->SetBackgroundColor(Color::Black());
    camera->SetBackgroundHorizonColor(Color(0, 0, 0, 0));
    std::vector<Vector3> wave;
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n - 1);
        wave.push_back({6.0f * std::sin(t * 12.0f * 3.14159265f), 0.05f, -8.0f + 16.0f * t});
    }
    GreenLine("Line", wave);
    const LineDetailPictures p = DrawWithAndWithoutDetail(*s_Backend, [] { return Render(1); });
    EXPECT_EQ(p.fullTriangles, (n - 1) * 2);
    EXPECT_LT(p.reducedTriangles, p.fullTriangles / 4);

    // Left-out vertices stay within half a pixel of the edges drawn, so only pixels on the line's
    // edges may change (by the share of their four samples that the edge moves over): every pixel
    // that differs lies on or next to an edge of the full picture, few do (about 1 percent of the
    // line's here), and the line covers the same area to within 0.3 percent (0.12 here, mostly where
    // the ribbon folds over itself in the turns; allowing three pixels off instead gives 0.5).
    const Picture& a = p.full;
    const Picture& b = p.reduced;
    auto value = [](const Picture& pic, int x, int y) { return int(pic.rgba[(size_t(y) * pic.width + x) * 4 + 1]); };
    auto nearEdge = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int v = value(a, std::clamp(x + dx, 0, a.width - 1), std::clamp(y + dy, 0, a.height - 1));
                if (v != value(a, x, y) || (v != 0 && v != 255)) return true;
            }
        return false;
    };
    long lit = 0, covered[2] = {0, 0};
    int differ = 0, awayFromEdges = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int va = value(a, x, y), vb = value(b, x, y);
            lit += va > 127;
            covered[0] += va;
            covered[1] += vb;
            if (va != vb) {
                ++differ;
                awayFromEdges += !nearEdge(x, y);
            }
        }
    ASSERT_GT(lit, 20000);
    EXPECT_EQ(awayFromEdges, 0);
    EXPECT_LT(differ, lit / 50) << "of " << lit << " lit";
    EXPECT_NEAR(double(covered[1]) / double(covered[0]), 1.0, 0.003);
}

TEST_F(RenderTest, ALineCloseUpIsDrawnInFullDetail) {
    // Looking straight down, 120 pixels per unit: the wave's points are 3.6 pixels apart, the arc's 1.2.
    TopDownCamera(10, 4);
    std::vector<Vector3> wave, arc;
    for (int i = 0; i < 600; ++i) wave.push_back({std::sin(float(i) * 0.05f) * 2.5f, 0, float(i) * 0.03f - 6});
    for (int i = 0; i < 400; ++i) {
        const float angle = float(i) * 0.01f / 3.0f;  // radius 3, a hundredth of a unit apart
        arc.push_back({3.0f * std::cos(angle) - 4.0f, 0.01f, 3.0f * std::sin(angle) - 1.0f});
    }
    GreenLine("Wave", wave);
    GreenLine("Arc", arc);
    const LineDetailPictures p = DrawWithAndWithoutDetail(*s_Backend, [] { return Render(1); });
    EXPECT_EQ(p.reducedTriangles, p.fullTriangles);
    EXPECT_TRUE(p.full.rgba == p.reduced.rgba);
}

TEST_F(MaterialRenderTest, AlphaGradientsFadeAcrossTheQuad) {
    MeshRenderer* r = MakeQuad("Brenic/Sprites/LinearAlphaGradient");
    r->SharedMaterial()->SetColor(Color::White());
    const float alphas[] = {0, 1};
    const float anchors[] = {0, 1};
    r->SharedMaterial()->SetFloatArray("_Alphas", alphas);
    r->SharedMaterial()->SetFloatArray("_AlphaAnchors", anchors);
    Picture pic = Render(1);
    // Over black, brightness is the alpha: rising from left to right.
    const float left = pic.At(OnQuad(-0.25f, 0)).r, mid = pic.At(OnQuad(0, 0)).r, right = pic.At(OnQuad(0.25f, 0)).r;
    EXPECT_LT(left, mid - 0.2f);
    EXPECT_LT(mid, right - 0.2f);
    EXPECT_NEAR(mid, 0.5f, 0.06f);
}

// Window events as SDL delivers them, through the backend into input and the UI.
class WindowEventTest : public RenderTest {
protected:
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    static void Step() {
        s_Backend->PollEvents();
        Engine::Get().Step(1.0f / 60.0f);
    }
    static Button* AddButton(Transform* canvas, const char* name, Vector2 position, int& clicks) {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform()->SetParent(canvas, false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta({200, 100});
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->OnClick().AddListener([&clicks] { ++clicks; });
        return b;
    }
};

TEST_F(WindowEventTest, AClickInTheWindowReachesTheTopButtonOnly) {
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    int below = 0, above = 0;
    // Both cover pixels x 100..300, y 100..200 from the bottom; the later sibling is drawn on top.
    AddButton(canvas->GetTransform(), "Below", {100, 100}, below);
    AddButton(canvas->GetTransform(), "Above", {100, 100}, above);
    Step();
    // Window y grows downwards: pixel row 150 from the bottom is window row height - 150.
    Mouse(SDL_MOUSEBUTTONDOWN, 150, kHeight - 150);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::MousePosition().x, 150, 1);
    EXPECT_NEAR(Input::MousePosition().y, 150, 1);
    Mouse(SDL_MOUSEBUTTONUP, 150, kHeight - 150);
    Step();
    Step();
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    // Above both buttons nothing is clicked.
    Mouse(SDL_MOUSEBUTTONDOWN, 150, kHeight - 250);
    Step();
    Mouse(SDL_MOUSEBUTTONUP, 150, kHeight - 250);
    Step();
    Step();
    EXPECT_EQ(above, 1);
}

TEST_F(WindowEventTest, KeysAndTouchesBecomeInput) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    key.key.state = SDL_PRESSED;
    Push(key);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;  // a quarter of the height from the bottom
    Push(finger);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_NEAR(Input::GetTouch(0).position.x, kWidth * 0.25f, 1);
    EXPECT_NEAR(Input::GetTouch(0).position.y, kHeight * 0.25f, 1);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    Push(key);
    finger.type = SDL_FINGERUP;
    Push(finger);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
}

TEST_F(WindowEventTest, ClosingTheWindowAsksTheLoopToStop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    s_Backend->PollEvents();
    EXPECT_TRUE(s_Backend->CloseRequested());
}

TEST_F(RenderTest, RichTextDrawsEachStyleInItsColour) {
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("Rich");
    o->GetTransform()->SetParent(canvas->GetTransform(), false);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({20, 100});
    rt->SetSizeDelta({500, 80});
    auto* label = o->AddComponent<RichTextLabel>();
    label->SetFontSize(36);
    label->SetColor(Color::White());
    label->SetText("<color=#ff0000>Red</color> <b><color=#00ff00>Green</color></b> white");
    Picture pic = Render(1);
    // Count pixels of each colour and where they lie from left to right.
    struct Ink {
        Color color;
        int count = 0, minX = 1 << 20, maxX = -1;
    } inks[] = {{Color::Red()}, {Color::Green()}, {Color::White()}};
    for (int y = 100; y < 180; ++y)
        for (int x = 20; x < 520; ++x)
            for (Ink& ink : inks)
                if (Near(pic.At(x, y), ink.color, 0.1f)) {
                    ++ink.count;
                    ink.minX = std::min(ink.minX, x);
                    ink.maxX = std::max(ink.maxX, x);
                }
    for (const Ink& ink : inks) EXPECT_GT(ink.count, 100) << Describe(ink.color);
    EXPECT_LT(inks[0].maxX, inks[1].minX);  // red, then green, then white
    EXPECT_LT(inks[1].maxX, inks[2].minX);
}

TEST_F(RenderTest, CamerasDrawIntoTheirViewports) {
    auto addCamera = [](const char* name, Rect viewport, Color background, float depth) {
        SceneObject* o = SceneObject::Create(name);
        auto* c = o->AddComponent<Camera>();
        c->SetRect(viewport);
        c->SetBackgroundColor(background);
        c->SetDepth(depth);
        return c;
    };
    addCamera("Left", {0, 0, 0.5f, 1}, Color::Red(), 0);
    addCamera("Right", {0.5f, 0, 0.5f, 1}, Color::Blue(), 1);
    Picture pic = Render(1);
    EXPECT_TRUE(Near(pic.At(kWidth / 4, kHeight / 2), Color::Red())) << Describe(pic.At(kWidth / 4, kHeight / 2));
    EXPECT_TRUE(Near(pic.At(kWidth * 3 / 4, kHeight / 2), Color::Blue()));
}

TEST_F(MaterialRenderTest, ColourGradientsBlendTheirKeys) {
    MeshRenderer* r = MakeQuad("Brenic/Sprites/LinearGradient");
    const Color colors[] = {Color::Red(), Color::Blue()};
    r->SharedMaterial()->SetColorArray("_Colors", colors);  // anchors left out: spread evenly
    Picture pic = Render(1);
    const Color left = pic.At(OnQuad(-0.25f, 0)), mid = pic.At(OnQuad(0, 0)), right = pic.At(OnQuad(0.25f, 0));
    EXPECT_TRUE(Near(left, Color(0.75f, 0, 0.25f))) << Describe(left);
    EXPECT_TRUE(Near(mid, Color(0.5f, 0, 0.5f))) << Describe(mid);
    EXPECT_TRUE(Near(right, Color(0.25f, 0, 0.75f))) << Describe(right);
}

TEST_F(RenderTest, ResizingUpdatesTheScreen) {
    s_Backend->SetSize(800, 400);
    s_Backend->PollEvents();
    EXPECT_EQ(Screen::Width(), 800);
    EXPECT_EQ(Screen::Height(), 400);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    TestScene::Build();
    Picture pic = Render(1);
    EXPECT_EQ(pic.width, 800);
    s_Backend->SetSize(kWidth, kHeight);
    s_Backend->PollEvents();
    EXPECT_EQ(Screen::Width(), kWidth);
}

}  // namespace
}  // namespace fl
