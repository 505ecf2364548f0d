#include "game/gameplay/FlightLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/ComponentSearch.h"
#include "engine/math/Color.h"
#include "engine/render/LineRenderer.h"
#include "support/EngineTest.h"
#include "support/RibbonCheck.h"

namespace {

using fl::Vector3;

class FlightLineTest : public fl::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Renderer = Make("line")->AddComponent<fl::LineRenderer>();
    }
    static std::vector<Vector3> Positions(const fl::LineRenderer& line) {
        std::vector<Vector3> out;
        for (int i = 0; i < line.PositionCount(); ++i) out.push_back(line.GetPosition(i));
        return out;
    }
    static Vector3 P(float x) { return {x, 0, 0}; }

    fl::LineRenderer* m_Renderer = nullptr;
};

TEST_F(FlightLineTest, AppendGrowsByTheNewPointAndRewritesALineOutOfStep) {
    FlightLine line;
    PointList points;
    for (float x : {1.f, 2.f, 3.f}) {
        points.Add(P(x));
        line.Append(m_Renderer, points);
    }
    EXPECT_EQ(Positions(*m_Renderer), (std::vector<Vector3>{P(1), P(2), P(3)}));
    // Something else changed the line: the next point shows the whole path again.
    m_Renderer->SetPositionCount(0);
    points.Add(P(4));
    line.Append(m_Renderer, points);
    EXPECT_EQ(Positions(*m_Renderer), (std::vector<Vector3>{P(1), P(2), P(3), P(4)}));
}

TEST_F(FlightLineTest, TurningForFlightReversesThePathAndSwapsWidthAndColour) {
    m_Renderer->SetStartWidth(1);
    m_Renderer->SetEndWidth(0.25f);
    m_Renderer->SetStartColor(fl::Color::Red());
    m_Renderer->SetEndColor(fl::Color::Blue());
    FlightLine line;
    const PointList points{P(1), P(2), P(3)};
    line.Replace(m_Renderer, points);
    EXPECT_FLOAT_EQ(line.PathStartWidth(*m_Renderer), 1);

    line.TurnForFlight(m_Renderer, points);
    EXPECT_TRUE(line.TurnedForFlight());
    EXPECT_EQ(Positions(*m_Renderer), (std::vector<Vector3>{P(3), P(2), P(1)}));
    EXPECT_FLOAT_EQ(m_Renderer->StartWidth(), 0.25f);
    EXPECT_FLOAT_EQ(m_Renderer->EndWidth(), 1);
    EXPECT_EQ(m_Renderer->StartColor(), fl::Color::Blue());
    EXPECT_EQ(m_Renderer->EndColor(), fl::Color::Red());
    // The path still starts with the width it was drawn with.
    EXPECT_FLOAT_EQ(line.PathStartWidth(*m_Renderer), 1);
}

TEST_F(FlightLineTest, EatingTheFrontDropsTheLastPositionOfATurnedLine) {
    FlightLine line;
    PointList points{P(1), P(2), P(3)};
    line.TurnForFlight(m_Renderer, points);
    points.RemoveAt(0);
    line.EatFront(m_Renderer, points);
    EXPECT_EQ(Positions(*m_Renderer), (std::vector<Vector3>{P(3), P(2)}));
    // Out of step (two points eaten at once): the rest is shown afresh, still back to front.
    points.RemoveAt(0);
    points.RemoveAt(0);
    points.Add(P(7));
    points.Add(P(8));
    line.EatFront(m_Renderer, points);
    EXPECT_EQ(Positions(*m_Renderer), (std::vector<Vector3>{P(8), P(7)}));
    line.Replace(m_Renderer, PointList{P(5), P(6)});
    EXPECT_EQ(Positions(*m_Renderer), (std::vector<Vector3>{P(6), P(5)}));
    FlightLine::Clear(m_Renderer);
    EXPECT_EQ(m_Renderer->PositionCount(), 0);
}

// Drawn point by point, densified, turned round and eaten to the end as the game does it: after
// every step the ribbon is the one a whole build of the line gives, and only its end was written.
TEST_F(FlightLineTest, TheRibbonFollowsDrawingAndFlightInPlace) {
    m_Renderer->SetWidth(0.3f);
    m_Renderer->SetTextureMode(fl::LineTextureMode::Tile);
    auto written = [this] {
        m_Renderer->BuildRibbon();
        const fl::LineRibbonChanges c = m_Renderer->TakeRibbonChanges();
        return c.end - c.begin;
    };
    FlightLine line;
    PointList points;
    for (int i = 0; i < 60; ++i) {
        points.Add({std::sin(float(i) * 0.3f) * 3, 0.05f, float(i) * 0.5f});
        line.Append(m_Renderer, points);
        ASSERT_TRUE(fl::test::SameAsFreshBuild(*m_Renderer, {})) << "drawing";
        const uint32_t n = written();
        if (i >= 2) {
            EXPECT_LE(n, 4u) << i;
        }
    }
    // Densified: two points between every two, as the smoothing factor of the template asks.
    std::vector<Vector3> dense;
    for (int i = 0; i + 1 < points.Count(); ++i)
        for (int j = 0; j < 3; ++j) dense.push_back(Vector3::Lerp(points[i], points[i + 1], float(j) / 3.0f));
    dense.push_back(points.Back());
    points.Swap(dense);
    line.Replace(m_Renderer, points);
    ASSERT_TRUE(fl::test::SameAsFreshBuild(*m_Renderer, {})) << "densified";
    line.TurnForFlight(m_Renderer, points);
    ASSERT_TRUE(fl::test::SameAsFreshBuild(*m_Renderer, {})) << "turned";
    written();
    while (!points.Empty()) {
        points.RemoveAt(0);
        line.EatFront(m_Renderer, points);
        ASSERT_TRUE(fl::test::SameAsFreshBuild(*m_Renderer, {})) << points.Count() << " left";
        EXPECT_LE(written(), 2u);
    }
    EXPECT_TRUE(m_Renderer->BuildRibbon().vertices.empty());
}

TEST_F(FlightLineTest, WithoutARendererTheLineStillTurns) {
    FlightLine line;
    const PointList points{P(1)};
    line.Append(nullptr, points);
    line.TurnForFlight(nullptr, points);
    line.EatFront(nullptr, points);
    FlightLine::Clear(nullptr);
    EXPECT_TRUE(line.TurnedForFlight());
}

}  // namespace
