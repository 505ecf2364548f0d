#include <gtest/gtest.h>

#include <ostream>

#include "game/gameplay/PlaneLevelFixture.h"
#include "support/Near.h"

namespace {

using gameplay::test::Access;
using gameplay::test::PlaneLevelTest;
using gameplay::test::PlaneSetup;
using fl::Vector3;

#define EXPECT_VEC_NEAR(a, b, eps) fl::test::ExpectNear((a), (b), (eps))

class PlaneDrawingTest : public PlaneLevelTest {
protected:
    // The drawn point for a spot on the ground: the hit plus the offset (0, 0.1, 0).
    static Vector3 OnGround(float x, float z) { return {x, 0.1f, z}; }
    static void ExpectLineShowsPoints(RaycastLineDrawer& plane) {
        fl::LineRenderer* line = Access::Line(plane);
        ASSERT_EQ(line->PositionCount(), static_cast<int>(plane.LinePoints().size()));
        for (int i = 0; i < line->PositionCount(); ++i) EXPECT_VEC_NEAR(line->GetPosition(i), plane.LinePoints()[i], 0);
    }
};

TEST_F(PlaneDrawingTest, TouchInIdleSelectsButRecordsNothingUntilPlaying) {
    AddPlane({});
    Load(false);
    RaycastLineDrawer& plane = Plane(0);
    Press(plane.GetTransform()->Position());
    Step();
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), &plane);
    EXPECT_TRUE(Access::Indicator(plane)->ActiveSelf());
    EXPECT_VEC_NEAR(plane.GetTransform()->LocalScale(), Vector3(1.5f, 1.5f, 1.5f), 1e-6f);
    MoveTo({0, 0, 0});
    Step();
    MoveTo({2, 0, 0});
    Step();
    EXPECT_TRUE(plane.LinePoints().empty());
    EXPECT_EQ(Access::Line(plane)->PositionCount(), 0);

    Game().StartLevel();
    MoveTo({3, 0, 1});
    Step();  // still held, now in Playing: the first point
    ASSERT_EQ(plane.LinePoints().size(), 1u);
    EXPECT_VEC_NEAR(plane.LinePoints()[0], OnGround(3, 1), 1e-3f);
    ExpectLineShowsPoints(plane);
}

TEST_F(PlaneDrawingTest, TapThatRecordedNothingLeavesThePlaneFreeToDrawAgain) {
    AddPlane({});
    Load(false);
    RaycastLineDrawer& plane = Plane(0);
    Press(plane.GetTransform()->Position());
    Step();
    Release(plane.GetTransform()->Position());
    Step();
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), nullptr);
    EXPECT_FALSE(plane.IsLineDrawn);
    EXPECT_FALSE(Access::Indicator(plane)->ActiveSelf());
    EXPECT_FALSE(Access::Trail(plane)->ActiveSelf());
    EXPECT_VEC_NEAR(plane.GetTransform()->LocalScale(), Vector3(1, 1, 1), 1e-6f);
    Press(plane.GetTransform()->Position());
    Step();
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), &plane);
}

struct SpacingCase {
    const char* name;
    float stepPerFrame;
    int frames;
    int recorded;
};
// Read by gtest when it lists or reports the case.
void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << c.name << " (" << c.stepPerFrame << " per frame, " << c.frames << " frames, " << c.recorded << " recorded)";
}

class PlaneSpacingTest : public PlaneDrawingTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(PlaneSpacingTest, PointRangeIsASquaredDistance) {
    AddPlane({.position = {-4, 1, -6}});
    Load();
    RaycastLineDrawer& plane = Plane(0);
    Press(plane.GetTransform()->Position());
    Step();  // first point under the plane
    MoveTo({-4, 0, -6.1f});
    Step();  // with exactly one position the next point is taken whatever its distance
    ASSERT_EQ(plane.LinePoints().size(), 2u);
    for (int i = 1; i <= GetParam().frames; ++i) {
        MoveTo({-4, 0, -6.1f + GetParam().stepPerFrame * static_cast<float>(i)});
        Step();
    }
    EXPECT_EQ(static_cast<int>(plane.LinePoints().size()), 2 + GetParam().recorded);
    ExpectLineShowsPoints(plane);
    EXPECT_VEC_NEAR(Access::Trail(plane)->GetTransform()->Position(), plane.LinePoints().back(), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaneSpacingTest,
                         ::testing::Values(SpacingCase{"SixTenthsPerFrameRecordsEveryFrame", 0.6f, 6, 6},
                                           SpacingCase{"TwoTenthsPerFrameRecordsEveryThirdFrame", 0.2f, 6, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlaneDrawingTest, AnotherPlanesFinishLineIsAnOrdinaryPoint) {
    AddPlane({.name = "A", .position = {-4, 1, -6}, .finish = {4, 1, 6}});
    AddPlane({.name = "B", .position = {4, 1, -6}, .finish = {-4, 1, 6}});
    Load();
    RaycastLineDrawer& a = Plane(0);
    Draw(a, {{-4, 0, -3}, {-4, 0, 6}}, false);
    EXPECT_FALSE(a.IsLineDrawn);
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), &a);
    // The ray met the top of B's snap pad (height 0.2): the point is where it hit, not snapped.
    EXPECT_VEC_NEAR(a.LinePoints().back(), Vector3(-4, 0.3f, 6), 1e-3f);
    EXPECT_EQ(ChildrenNamed(Plane(1).FinishLineObject(), "CheckPoint"), 0);
}

TEST_F(PlaneDrawingTest, OwnFinishLineSnapsSpawnsOneEffectCompletesAndDensifiesInOneFrame) {
    AddPlane({.name = "A", .position = {-4, 1, -6}, .finish = {4, 1, 6}});
    AddPlane({.name = "B", .position = {4, 1, -6}, .finish = {-4, 1, 6}});
    Load();
    RaycastLineDrawer& a = Plane(0);
    Access::Smoothing(a) = 2;
    Draw(a, {{-4, 0, -3}, {0, 0, 0}}, false);
    const size_t recorded = a.LinePoints().size();
    ASSERT_EQ(recorded, 3u);
    MoveTo({4.5f, 0, 6.5f});  // onto A's own finish pad, off its centre
    Step();
    EXPECT_TRUE(a.IsLineDrawn);
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), nullptr);
    const size_t k = recorded + 1;
    EXPECT_EQ(a.LinePoints().size(), k + (k - 1) * 2);
    // Snapped to the pad's own position plus the offset.
    EXPECT_VEC_NEAR(a.LinePoints().back(), Vector3(4, 0.2f, 6), 1e-5f);
    ExpectLineShowsPoints(a);
    EXPECT_EQ(ChildrenNamed(a.FinishLineObject(), "CheckPoint"), 1);
    EXPECT_FALSE(Access::Trail(a)->ActiveSelf());
    EXPECT_FALSE(Access::Indicator(a)->ActiveSelf());
    EXPECT_VEC_NEAR(a.GetTransform()->LocalScale(), Vector3(1, 1, 1), 1e-6f);

    // Still held over the finish line: nothing more; the release only restores what it restores.
    Step();
    Release({4, 0, 6});
    Step();
    EXPECT_EQ(a.LinePoints().size(), k + (k - 1) * 2);
    EXPECT_EQ(ChildrenNamed(a.FinishLineObject(), "CheckPoint"), 1);
    EXPECT_TRUE(a.IsLineDrawn);

    // A drawn path cannot be redrawn.
    Press(a.GetTransform()->Position());
    Step();
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), nullptr);
}

TEST_F(PlaneDrawingTest, LiftingShortOfTheFinishLineCompletesThePathAndThePlayerPicksTheNext) {
    AddPlane({.name = "A", .position = {-4, 1, -6}});
    AddPlane({.name = "B", .position = {4, 1, -6}});
    Load();
    RaycastLineDrawer& a = Plane(0);
    RaycastLineDrawer& b = Plane(1);
    Draw(a, {{-4, 0, -4}});
    ASSERT_TRUE(a.IsLineDrawn);  // lifted short of the finish line: drawn all the same
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), nullptr);
    EXPECT_EQ(a.LinePoints().size(), 2u);
    Step(3);  // no hand-over: B waits for its own touch, and nothing flies yet
    EXPECT_EQ(CurrentLevel().CurrentPlane.Get(), nullptr);
    EXPECT_NEAR(a.GetTransform()->Position().z, -6, 1e-6f);
    Draw(b, {{4, 0, -4}, {4, 0, -2}});
    EXPECT_TRUE(b.IsLineDrawn);
    Step(2);  // the first step eats the point under the plane
    EXPECT_GT(a.GetTransform()->Position().z, -6);  // every plane has its path: all fly
}

}  // namespace
