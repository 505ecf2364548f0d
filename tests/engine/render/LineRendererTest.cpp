#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector4.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "support/EngineTest.h"
#include "support/RibbonCheck.h"

namespace fl {
namespace {

using test::SameAsFreshBuild;

class LineRendererTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        line = Make("Path")->AddComponent<LineRenderer>();
    }
    LineRenderer* line = nullptr;
};

float EdgeWidth(const LineRibbon& r, int position) {
    return Vector3::Distance(r.vertices[position * 2], r.vertices[position * 2 + 1]);
}

TEST_F(LineRendererTest, PositionsCountSetAndGet) {
    line->SetPositionCount(3);
    line->SetPosition(0, {1, 0, 0});
    line->SetPosition(2, {3, 0, 0});
    EXPECT_EQ(line->PositionCount(), 3);
    EXPECT_EQ(line->GetPosition(2), Vector3(3, 0, 0));
    line->SetPositionCount(5);  // grows with copies of the last position
    EXPECT_EQ(line->GetPosition(4), Vector3(3, 0, 0));
    line->SetPositionCount(1);
    EXPECT_EQ(line->GetPosition(0), Vector3(1, 0, 0));

    const std::vector<Vector3> path{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    line->SetPositions(path);
    std::vector<Vector3> out(2);
    EXPECT_EQ(line->GetPositions(out), 2);
    EXPECT_EQ(out[1], Vector3(0, 0, 1));

    LogCapture log;
    line->SetPosition(3, {});
    line->SetPositionCount(-1);
    const std::vector<Vector3> bad{{0, 0, 0}, {std::nanf(""), 0, 0}};
    line->SetPositions(bad);
    line->SetStartWidth(-2);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 4);
    EXPECT_EQ(line->PositionCount(), 3);
    EXPECT_FLOAT_EQ(line->StartWidth(), 1);
}

TEST_F(LineRendererTest, RibbonLiesFlatWithWidthsFromStartToEnd) {
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    line->SetStartWidth(1);
    line->SetEndWidth(3);
    const LineRibbon& r = line->BuildRibbon();
    ASSERT_EQ(r.vertices.size(), 6u);
    ASSERT_EQ(r.indices.size(), 12u);
    EXPECT_NEAR(EdgeWidth(r, 0), 1, 1e-4f);
    EXPECT_NEAR(EdgeWidth(r, 1), 2, 1e-4f);
    EXPECT_NEAR(EdgeWidth(r, 2), 3, 1e-4f);
    // Flat on the ground: every vertex keeps the line's height, the sides run along z.
    for (const Vector3& v : r.vertices) EXPECT_FLOAT_EQ(v.y, 0);
    EXPECT_EQ(r.vertices[0], Vector3(0, 0, 0.5f));
    EXPECT_EQ(r.vertices[1], Vector3(0, 0, -0.5f));
    // Every triangle faces up (clockwise fronts: the edge cross product points out of the front).
    for (size_t i = 0; i < r.indices.size(); i += 3) {
        const Vector3 a = r.vertices[r.indices[i]], b = r.vertices[r.indices[i + 1]], c = r.vertices[r.indices[i + 2]];
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0);
    }
}

TEST_F(LineRendererTest, WidthCurveAndSetWidth) {
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}, {0, 0, 4}});
    line->SetWidth(0.5f);
    EXPECT_NEAR(EdgeWidth(line->BuildRibbon(), 1), 0.5f, 1e-4f);
    line->SetWidthCurve(Curve::Linear(0, 2, 1, 0));
    line->SetWidthMultiplier(0.5f);
    const LineRibbon& r = line->BuildRibbon();
    EXPECT_NEAR(EdgeWidth(r, 0), 1, 1e-4f);
    EXPECT_NEAR(EdgeWidth(r, 1), 0, 1e-4f);
}

TEST_F(LineRendererTest, TurnsKeepTheirWidthAndTextureModesMapU) {
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}});
    line->SetWidth(1);
    const LineRibbon& r = line->BuildRibbon();
    // The right-angle joint is mitred: both edges stay half a unit from the centre line.
    EXPECT_EQ(r.vertices[2], Vector3(1.5f, 0, 0.5f));
    EXPECT_EQ(r.vertices[3], Vector3(2.5f, 0, -0.5f));
    EXPECT_FLOAT_EQ(r.uv[2].x, 0.5f);
    EXPECT_FLOAT_EQ(r.uv[4].x, 1.0f);
    EXPECT_FLOAT_EQ(r.uv[1].y, 1.0f);

    line->SetTextureMode(LineTextureMode::Tile);
    const LineRibbon& tiled = line->BuildRibbon();
    EXPECT_FLOAT_EQ(tiled.uv[2].x, 2.0f);
    EXPECT_FLOAT_EQ(tiled.uv[4].x, 4.0f);
}

TEST_F(LineRendererTest, LocalPositionsFollowTheTransformAndRebuildsReuseBuffers) {
    line->GetTransform()->SetPosition({10, 0, 0});
    line->SetUseWorldSpace(false);
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}, {0, 0, 1}});
    const LineRibbon& r = line->BuildRibbon();
    EXPECT_EQ(r.vertices[0], Vector3(9.5f, 0, 0));
    EXPECT_EQ(line->Bounds().center, Vector3(10, 0, 0.5f));
    // Moving the transform moves a local line's ribbon on the next build, nothing else being changed.
    line->GetTransform()->SetPosition({20, 0, 0});
    EXPECT_EQ(line->BuildRibbon().vertices[0], Vector3(19.5f, 0, 0));
    line->SetWidth(3);
    EXPECT_EQ(line->BuildRibbon().vertices[0], Vector3(18.5f, 0, 0));

    // The game eats the line from the front every step: no buffer grows again.
    std::vector<Vector3> path;
    for (int i = 0; i < 200; ++i) path.push_back({float(i), 0, 0});
    line->SetPositions(path);
    line->BuildRibbon();
    const Vector3* vertices = line->Ribbon().vertices.data();
    const uint32_t* indices = line->Ribbon().indices.data();
    for (int n = 199; n >= 2; --n) {
        line->SetPositionCount(n);
        line->BuildRibbon();
    }
    EXPECT_EQ(line->Ribbon().vertices.data(), vertices);
    EXPECT_EQ(line->Ribbon().indices.data(), indices);
    line->SetPositionCount(1);
    EXPECT_TRUE(line->BuildRibbon().indices.empty());
}

TEST_F(LineRendererTest, ViewAlignmentFacesTheCamera) {
    line->SetAlignment(LineAlignment::View);
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}});
    const LineRibbon& r = line->BuildRibbon({0, 0, -10});
    // Seen from -z the ribbon stands up in the x-y plane.
    EXPECT_FLOAT_EQ(r.vertices[0].z, 0);
    EXPECT_NEAR(std::fabs(r.vertices[0].y), 0.5f, 1e-4f);
}

TEST_F(LineRendererTest, BoundsHoldEveryPositionWhileTheLineGrowsAndShrinks) {
    line->SetWidth(0);
    std::vector<Vector3> path;
    for (int i = 0; i < 8; ++i) path.push_back({0, 0, float(i)});
    line->SetPositions(path);
    EXPECT_EQ(line->Bounds().Max(), Vector3(0, 0, 7));
    line->SetPositionCount(9);  // drawing appends points
    line->SetPosition(8, {3, 0, 9});
    EXPECT_EQ(line->Bounds().Max(), Vector3(3, 0, 9));
    // Eaten from its end: a box made for the longer line may stay, but it always holds the line.
    line->SetPositionCount(5);
    Bounds b = line->Bounds();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(b.Contains(line->GetPosition(i)));
    line->SetPositionCount(2);  // less than half left: the box is made again
    EXPECT_EQ(line->Bounds().Max(), Vector3(0, 0, 1));
    EXPECT_EQ(line->Bounds().Min(), Vector3(0, 0, 0));
    line->SetPosition(1, {-2, 0, 0});
    EXPECT_EQ(line->Bounds().Min(), Vector3(-2, 0, 0));
}

// Paths: a wave with runs of evenly spaced points as densifying leaves them, and one with
// coincident points, a U-turn and a sharp corner (the joints that fall back on an earlier side).
std::vector<Vector3> Wave(int n) {
    std::vector<Vector3> p;
    for (int i = 0; i < n; ++i) p.push_back({std::sin(float(i / 3) * 0.7f) * 2 + float(i % 3) * 0.1f, 0.05f, float(i) * 0.1f});
    return p;
}
std::vector<Vector3> Awkward(int n) {
    std::vector<Vector3> p;
    for (int i = 0; i < n; ++i) {
        const float x = float(i % 4 == 3 ? i - 1 : i) * 0.2f;  // every fourth repeats the one before
        p.push_back({i % 10 < 5 ? x : -x, 0, float(i / 10)});  // turns back every five
    }
    return p;
}

struct RibbonCase {
    const char* name;
    std::function<void(LineRenderer&)> settings;
    std::vector<Vector3> (*path)(int);
};

// Grows, shrinks and edits the line the ways drawing and flying do, building after each change, and
// checks every ribbon against a whole build of the same line.
TEST_F(LineRendererTest, UpdatesInPlaceGiveTheRibbonOfAWholeBuild) {
    const RibbonCase cases[] = {
        {"one width, one colour, tiled", [](LineRenderer& l) { l.SetWidth(0.3f); l.SetTextureMode(LineTextureMode::Tile); }, Wave},
        {"awkward joints, tiled", [](LineRenderer& l) { l.SetTextureMode(LineTextureMode::Tile); }, Awkward},
        {"stretched texture", [](LineRenderer& l) { l.SetWidth(0.3f); }, Wave},
        {"widths and colours from start to end",
         [](LineRenderer& l) {
             l.SetTextureMode(LineTextureMode::Tile);
             l.SetStartWidth(0.5f);
             l.SetEndWidth(0.1f);
             l.SetStartColor(Color::Red());
             l.SetEndColor(Color::Blue());
         },
         Wave},
        {"width curve", [](LineRenderer& l) { l.SetTextureMode(LineTextureMode::Tile); l.SetWidthCurve(Curve::Linear(0, 1, 1, 0.2f)); }, Awkward},
        {"facing the view", [](LineRenderer& l) { l.SetTextureMode(LineTextureMode::Tile); l.SetAlignment(LineAlignment::View); }, Wave},
        {"local positions",
         [](LineRenderer& l) {
             l.SetTextureMode(LineTextureMode::Tile);
             l.SetUseWorldSpace(false);
             l.GetTransform()->SetPosition({3, 1, -2});
             l.GetTransform()->SetEulerAngles({0, 30, 0});
         },
         Awkward},
    };
    const Vector3 view{1, 12, -6};
    for (const RibbonCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* l = Make(c.name)->AddComponent<LineRenderer>();
        c.settings(*l);
        const std::vector<Vector3> path = c.path(300);
        // Drawing: one point more per frame.
        for (int i = 0; i < 150; ++i) {
            l->SetPositionCount(i + 1);
            l->SetPosition(i, path[size_t(i)]);
            if (i % 7 == 0 || i < 4) {
                ASSERT_TRUE(SameAsFreshBuild(*l, view)) << "appending";
            }
        }
        ASSERT_TRUE(SameAsFreshBuild(*l, view));
        // Eaten from the end, one point per step, down to nothing.
        for (int n = 149; n >= 0; --n) {
            l->SetPositionCount(n);
            if (n % 5 == 0 || n < 4) {
                ASSERT_TRUE(SameAsFreshBuild(*l, view)) << "eating";
            }
        }
        EXPECT_TRUE(l->BuildRibbon(view).vertices.empty());
        // Appending after eating, a few points in one go, then a point moved in the middle.
        l->SetPositions(std::vector<Vector3>(path.begin(), path.begin() + 80));
        ASSERT_TRUE(SameAsFreshBuild(*l, view));
        l->SetPositionCount(40);
        ASSERT_TRUE(SameAsFreshBuild(*l, view));
        l->SetPositionCount(43);
        for (int i = 40; i < 43; ++i) l->SetPosition(i, path[size_t(i) + 100]);
        ASSERT_TRUE(SameAsFreshBuild(*l, view)) << "appending after eating";
        l->SetPosition(20, {5, 0, 5});
        ASSERT_TRUE(SameAsFreshBuild(*l, view)) << "a point moved";
        std::vector<Vector3> again(l->Positions().begin(), l->Positions().begin() + 30);
        again.insert(again.end(), path.begin() + 200, path.begin() + 220);
        l->SetPositions(again);
        ASSERT_TRUE(SameAsFreshBuild(*l, view)) << "set again with its start kept";
        l->SetPositionCount(1);
        l->SetPositionCount(2);
        ASSERT_TRUE(SameAsFreshBuild(*l, view)) << "from one point";
        Engine::Get().Reset();
    }
}

// What a drawer has to send again: only the tail while the line grows or is eaten at its end, the
// whole ribbon when something every vertex depends on changes.
TEST_F(LineRendererTest, OnlyTheTailIsWrittenAgainWhileTheLineGrowsOrShrinks) {
    line->SetWidth(0.3f);
    line->SetTextureMode(LineTextureMode::Tile);
    line->SetPositions(Wave(200));
    line->BuildRibbon();
    LineRibbonChanges c = line->TakeRibbonChanges();
    EXPECT_EQ(c.begin, 0u);
    EXPECT_EQ(c.end, 400u);
    EXPECT_TRUE(line->TakeRibbonChanges().Empty());

    line->SetPositionCount(199);  // eaten: the new last position loses its next segment
    line->BuildRibbon();
    c = line->TakeRibbonChanges();
    EXPECT_EQ(c.begin, 396u);
    EXPECT_EQ(c.end, 398u);
    line->SetPositionCount(200);  // appended: the old last position gains one
    line->SetPosition(199, {0, 0, 30});
    line->BuildRibbon();
    c = line->TakeRibbonChanges();
    EXPECT_EQ(c.begin, 396u);
    EXPECT_EQ(c.end, 400u);
    // Two builds before the drawer looks: it gets both.
    line->SetPositionCount(150);
    line->BuildRibbon();
    line->SetPosition(100, {1, 0, 1});
    line->BuildRibbon();
    c = line->TakeRibbonChanges();
    EXPECT_EQ(c.begin, 198u);
    EXPECT_EQ(c.end, 300u);

    // Set whole again with its start kept: written from the first position that differs.
    std::vector<Vector3> again = line->Positions();
    again[120] = {2, 0, 2};
    again.push_back({3, 0, 3});
    line->SetPositions(again);
    line->BuildRibbon();
    c = line->TakeRibbonChanges();
    EXPECT_EQ(c.begin, 238u);
    EXPECT_EQ(c.end, 302u);
    line->SetPositions(again);
    line->BuildRibbon();
    EXPECT_TRUE(line->TakeRibbonChanges().Empty()) << "the same positions again";

    // The texture stretched over the whole length: every u moves with the length.
    line->SetTextureMode(LineTextureMode::Stretch);
    line->BuildRibbon();
    line->TakeRibbonChanges();
    line->SetPositionCount(149);
    line->BuildRibbon();
    c = line->TakeRibbonChanges();
    EXPECT_EQ(c.begin, 0u);
    EXPECT_EQ(c.end, 298u);
}

// A coarser run is drawn through every stride-th position and always its first and last, so runs of
// any strides join; at stride 1 it is exactly the run's part of the ribbon's indices.
TEST_F(LineRendererTest, CoarserRunsKeepTheirEndsAndJoin) {
    line->SetWidth(0.3f);
    line->SetPositions(Wave(64 * 3 + 18));  // three whole runs and one of 17 segments
    const LineRibbon& r = line->BuildRibbon();
    ASSERT_EQ(r.chunks.size(), 4u);
    for (int stride : {1, 2, 3, 4, 8, 16, 32, 64, 500}) {
        SCOPED_TRACE(stride);
        std::vector<uint32_t> all;
        for (size_t c = 0; c < r.chunks.size(); ++c) {
            std::vector<uint32_t> idx;
            r.AppendChunkIndices(c, stride, idx);
            const uint32_t first = uint32_t(c * 64), last = std::min<uint32_t>(first + 64, 64 * 3 + 17);
            const uint32_t segments = last - first, step = uint32_t(std::clamp(stride, 1, 64));
            ASSERT_EQ(idx.size(), size_t((segments + step - 1) / step) * 6);
            ASSERT_LE(idx.size(), size_t(segments) * 6);  // never more than the run in full
            // Segment by segment: left and right of a kept position to those of the next kept one.
            uint32_t at = first;
            for (size_t k = 0; k < idx.size(); k += 6) {
                const uint32_t to = std::min(at + step, last);
                const uint32_t want[6] = {at * 2, to * 2, at * 2 + 1, at * 2 + 1, to * 2, to * 2 + 1};
                ASSERT_TRUE(std::equal(want, want + 6, idx.begin() + std::ptrdiff_t(k))) << "segment " << k / 6;
                at = to;
            }
            EXPECT_EQ(at, last);
            if (stride == 1) {
                EXPECT_TRUE(std::equal(idx.begin(), idx.end(), r.indices.begin() + std::ptrdiff_t(first) * 6));
            }
            all.insert(all.end(), idx.begin(), idx.end());
        }
        if (stride == 1) {
            EXPECT_EQ(all, r.indices);
        }
    }
}

// Full detail while neighbouring vertices are a pixel or more apart; below that, the largest stride
// whose left-out vertices stay within LineRibbon::kDetailPixels of the edge drawn.
TEST_F(LineRendererTest, StridesFollowThePixelsBetweenPoints) {
    line->SetWidth(0.2f);
    std::vector<Vector3> straight, circle;
    for (int i = 0; i < 65; ++i) straight.push_back({0, 0, float(i) / 64});
    for (int i = 0; i < 65; ++i) {
        const float a = float(i) * 0.01f;  // a radius of 1: one hundredth of a unit apart
        circle.push_back({std::cos(a), 0, std::sin(a)});
    }
    line->SetPositions(straight);
    const LineRibbon& r = line->BuildRibbon();
    EXPECT_EQ(r.ChunkStride(0, 64.0f), 1);   // one pixel apart
    EXPECT_EQ(r.ChunkStride(0, 63.0f), 64);  // straight: nothing is off
    EXPECT_EQ(r.ChunkStride(0, std::numeric_limits<float>::infinity()), 1);
    EXPECT_EQ(r.ChunkStride(0, std::numeric_limits<float>::quiet_NaN()), 1);
    line->SetPositions(circle);
    line->BuildRibbon();
    // The outer edge (radius 1.1) leaves its chord by 1.1 (1 - cos(stride * 0.005)).
    int last = 64;
    for (float ppu : {10.0f, 40.0f, 80.0f, 99.0f, 200.0f}) {
        const int stride = r.ChunkStride(0, ppu);
        SCOPED_TRACE(ppu);
        EXPECT_LE(stride, last);
        if (ppu * 0.011f >= 1.0f) {
            EXPECT_EQ(stride, 1);
        } else {
            EXPECT_LE(1.1f * (1 - std::cos(float(stride) * 0.005f)) * ppu, LineRibbon::kDetailPixels * 1.01f);
            if (stride < 64) {
                EXPECT_GT(1.1f * (1 - std::cos(float(stride) * 0.01f)) * ppu, LineRibbon::kDetailPixels * 0.99f);
            }
        }
        last = stride;
    }
}

// The screen scale of a box bounds how far any move inside it goes on screen, and is not far above
// what the nearest point sees.
TEST_F(LineRendererTest, PixelsPerUnitBoundsTheScreenMoves) {
    const float w = 540, h = 960;
    auto* camera = Make("Camera")->AddComponent<Camera>();
    camera->GetTransform()->SetPosition({0, 22, -12});
    camera->GetTransform()->LookAt({0, 0, 0});
    auto ndc = [](const Matrix4x4& vp, const Vector3& p) {
        const Vector4 c = vp * Vector4(p.x, p.y, p.z, 1);
        return Vector2(c.x / c.w, c.y / c.w);
    };
    auto pixels = [&](const Matrix4x4& vp, const Vector3& p) {
        const Vector2 n = ndc(vp, p);
        return Vector2((n.x + 1) * w * 0.5f, (n.y + 1) * h * 0.5f);
    };
    struct Case {
        const char* name;
        bool orthographic;
        Bounds box;
    };
    const Case cases[] = {
        {"perspective, middle", false, Bounds{{0, 0, 0}, {0.3f, 0.1f, 0.3f}}},
        {"perspective, near edge", false, Bounds{{-4, 0, -8}, {0.5f, 0.2f, 0.5f}}},
        {"perspective, far corner", false, Bounds{{5, 0, 8}, {1, 0.1f, 1}}},
        {"orthographic", true, Bounds{{2, 0, 3}, {1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->SetOrthographic(c.orthographic);
        camera->SetOrthographicSize(8);
        const Matrix4x4 vp = camera->ViewProjectionMatrix();
        const float bound = PixelsPerUnit(c.box, vp, w, h);
        float seen = 0;
        uint32_t seed = 7;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24) * 2 - 1;
        };
        for (int i = 0; i < 2000; ++i) {
            const Vector3 p = c.box.center + Vector3(next() * c.box.extents.x, next() * c.box.extents.y, next() * c.box.extents.z);
            const Vector3 d = Vector3(next(), next(), next()).Normalized() * 1e-3f;
            const Vector2 at = ndc(vp, p);
            if (std::fabs(at.x) > 1 || std::fabs(at.y) > 1) continue;  // only what is on screen counts
            seen = std::max(seen, Vector2::Distance(pixels(vp, p), pixels(vp, p + d)) / 1e-3f);
        }
        ASSERT_GT(seen, 0.0f) << "the box is out of view";
        EXPECT_GE(bound, seen * 0.999f);
        EXPECT_LE(bound, seen * (c.orthographic ? 1.01f : 1.6f));
    }
    camera->SetOrthographic(false);
    // Reaching behind the camera: no finite scale.
    EXPECT_TRUE(std::isinf(PixelsPerUnit(Bounds{{0, 22, -12}, {1, 1, 1}}, camera->ViewProjectionMatrix(), w, h)));
}

}  // namespace
}  // namespace fl
