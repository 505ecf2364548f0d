/*
 * Plays the shipped level assets from start to end with simulated finger input. Each case loads a
 * level, draws one route per plane by pressing, dragging and releasing over many frames, then
 * steps until the level is won or lost and compares the coins collected. A separate test draws
 * straight lines on the second level and expects a crash, which keeps that puzzle from becoming
 * trivial.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "game/gameplay/PlaneLevelFixture.h"

namespace {

using gameplay::test::PlaneLevelTest;
using fl::Vector3;

// A way to win each level asset: per plane, the points (x, z) the finger passes through.
struct LevelSolution {
    const char* path;
    // Paired by index with the level's Planes, so the order here must follow the order in the
    // asset.
    std::vector<std::vector<std::pair<float, float>>> routes;
    // The value m_Money must have once the level is won.
    int coins;
};
// Read by gtest when it lists or reports the case.
void PrintTo(const LevelSolution& s, std::ostream* os) {
    *os << s.path << " (routes: " << s.routes.size() << ", coins: " << s.coins << ")";
}

// The base is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class LevelAssetsTest : public PlaneLevelTest, public ::testing::WithParamInterface<LevelSolution> {
protected:
    // Drags the finger from the plane along the route, a quarter unit per frame.
    void DrawRoute(RaycastLineDrawer& plane, const std::vector<std::pair<float, float>>& route) {
        Vector3 at = plane.GetTransform()->Position();
        // Route points lie at height 0, so the plane's own height is dropped to keep it out of the
        // distance and the drag.
        at.y = 0;
        Press(at);
        Step();
        for (auto [x, z] : route) {
            const Vector3 to(x, 0, z);
            // The division is cut down to a whole number, so a step can be a little over a
            // quarter: 1.1 units give 4 steps of 0.275. At least one step is kept for very short
            // legs, which also avoids dividing by zero below.
            const int steps = std::max(1, static_cast<int>(Vector3::Distance(at, to) / 0.25f));
            // Starts at 1 because the finger is already at the leg's first point; the last step
            // reaches the waypoint.
            for (int i = 1; i <= steps; ++i) {
                MoveTo(Vector3::Lerp(at, to, static_cast<float>(i) / static_cast<float>(steps)));
                Step();
            }
            at = to;
        }
        Release(at);
        Step();
    }
};

TEST_P(LevelAssetsTest, LoadsCleanlyAndIsWonByItsRoutes) {
    // Starts before the load so that messages logged while reading the asset are counted.
    fl::LogCapture log;
    Level* levelTemplate = fl::AssetDatabase::Load<Level>(GetParam().path);
    ASSERT_NE(levelTemplate, nullptr);
    EXPECT_EQ(log.CountLevel(fl::LogLevel::Error) + log.CountLevel(fl::LogLevel::Warning), 0)
        << (log.Entries().empty() ? "" : log.Entries()[0].text);
    Level* level = Load(true, levelTemplate);
    ASSERT_NE(level, nullptr);
    // Must stop the test on a mismatch, since the loop below indexes the routes by plane.
    ASSERT_EQ(level->Planes.size(), GetParam().routes.size());
    EXPECT_FALSE(level->Keys.empty());
    ASSERT_TRUE(level->Ground);

    for (size_t i = 0; i < level->Planes.size(); ++i) {
        RaycastLineDrawer& plane = *level->Planes[i];
        DrawRoute(plane, GetParam().routes[i]);
        EXPECT_TRUE(plane.IsLineDrawn) << plane.GetSceneObject()->Name();
        if (!level->LevelNoFinishLine) {
            EXPECT_GT(plane.LinePoints().size(), 10u);
        }
    }
    // The cap ends a level that is neither won nor lost; the check for one completion then fails.
    for (int frame = 0; frame < 3000 && m_Completed + m_Failed == 0; ++frame) Step();
    EXPECT_EQ(m_Failed, 0);
    EXPECT_EQ(m_Completed, 1);
    EXPECT_EQ(m_Money, GetParam().coins);
    for (auto& plane : level->Planes) EXPECT_FALSE(plane->IsDead()) << plane->GetSceneObject()->Name();
}

// The puzzle of the second level: the obvious straight lines make the crossing planes meet.
TEST_F(LevelAssetsTest, StraightLinesOnTheSecondLevelCrash) {
    // A plain TEST_F has no parameter, so GetParam() must not be called here.
    Level* level = Load(true, fl::AssetDatabase::Load<Level>("levels/Level2.prefab.json"));
    ASSERT_NE(level, nullptr);
    DrawRoute(*level->Planes[0], {{4, 8}});
    DrawRoute(*level->Planes[1], {{-4, 8}});
    DrawRoute(*level->Planes[2], {{0, 8}});
    for (int frame = 0; frame < 3000 && m_Failed == 0; ++frame) Step();
    // The loop stops after the first frame with a failure, so both crashing planes have to report
    // within that same frame.
    EXPECT_GE(m_Failed, 2);
    EXPECT_TRUE(level->Planes[0]->IsDead());
    EXPECT_TRUE(level->Planes[1]->IsDead());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelAssetsTest,
    ::testing::Values(
        LevelSolution{"levels/Level1.prefab.json", {{{-1.2f, -3}, {-1.2f, 3}, {-3, 8}}, {{3, 8}}}, 1},
        // The two crossing planes pass the crossings four units apart.
        LevelSolution{"levels/Level2.prefab.json",
                      {{{-4, 6}, {4, 6}, {4, 8}}, {{4, -4}, {-2, -4}, {-2, 6}, {-4, 8}}, {{0, 8}}}, 1},
        LevelSolution{"levels/Level3.prefab.json",
                      {{{-3.15f, -3}, {-3.15f, 3}, {-4.5f, 8}}, {{-1.5f, 8}}, {{2.85f, -1}, {2.85f, 6}, {1.5f, 8}}, {{4.5f, 8}}},
                      2},
        LevelSolution{"levels/Level4.prefab.json", {{{-2, -2}}, {{2, -2}}}, 1}),
    [](const auto& i) {
        // "levels/Level1.prefab.json" loses its folder, then everything from the first dot,
        // leaving "Level1". The slash and dots have to go because gtest does not accept them in
        // test names.
        std::string name = i.param.path;
        name = name.substr(name.find('/') + 1);
        return name.substr(0, name.find('.'));
    });

}  // namespace
