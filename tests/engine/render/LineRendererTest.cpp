#include <gtest/gtest.h>

#include <vector>

#include "engine/render/LineRenderer.h"
#include "support/EngineTest.h"

namespace fl {
namespace {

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

}  // namespace
}  // namespace fl
